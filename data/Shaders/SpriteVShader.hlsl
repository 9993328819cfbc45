// One sprite or particle per instance: the unit quad scaled, turned by theta,
// moved to its place and seen through its space's camera.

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
    float2 uvOne : UVONE;
    float2 uvTwo : UVTWO;
    uint cameraIndex : CINDEX;
    float4 glow : GLOW;
    float glowIntensity : GINTENSITY;
    uint glowEnabled : GENABLED;
};

struct VertexOut
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
    float4 glow : COLOR1;
    float glowIntensity : TEXCOORD1;
    nointerpolation uint glowEnabled : TEXCOORD2;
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
        output.position = float4(0.0f, 0.0f, 0.0f, 0.0f); // no camera: a collapsed quad draws nothing
    // The quad's texture coordinates run from the first uv corner to the
    // second, so swapped corners mirror the image.
    output.uv = lerp(input.uvOne, input.uvTwo, input.uv);
    output.colour = input.colour;
    output.glow = input.glow;
    output.glowIntensity = input.glowIntensity;
    output.glowEnabled = input.glowEnabled & 0xFF;
    return output;
}
