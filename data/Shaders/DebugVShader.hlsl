// Debug figures: line strips through the unit quad's vertices, placed like a
// sprite and seen through the camera of their space.

cbuffer Cameras : register(b0)
{
    // 0 is the screen; camera k of the frame is k + 1.
    row_major float4x4 cameras[8];
};

struct VertexIn
{
    float3 position : POSITION;
    float2 uv : TEXCOORD;
    float4 colour : COLOR;
    float2 translation : TRANS;
    float2 scale : SCALE;
    float theta : THETA;
    uint cameraIndex : CINDEX;
};

struct VertexOut
{
    float4 position : SV_POSITION;
    float4 colour : COLOR0;
};

VertexOut VShader(VertexIn input)
{
    VertexOut output;
    float2 local = input.position.xy * input.scale;
    float s;
    float c;
    sincos(input.theta, s, c);
    float2 world = float2(local.x * c - local.y * s, local.x * s + local.y * c) + input.translation;
    if (input.cameraIndex < 7)
        output.position = mul(float4(world, 0.0f, 1.0f), cameras[input.cameraIndex + 1]);
    else
        output.position = float4(0.0f, 0.0f, 0.0f, 0.0f); // no camera: nothing drawn
    output.colour = input.colour;
    return output;
}
