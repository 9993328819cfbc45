// Full-screen bright pass: hands the bloom threshold to the pixel shader.

struct VertexIn
{
    float3 position : POSITION;
    float2 uv : TEXCOORD;
    float threshold : THRESHOLD;
};

struct VertexOut
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float threshold : TEXCOORD1;
};

VertexOut VShader(VertexIn input)
{
    VertexOut output;
    output.position = float4(input.position.xy * 2.0f, 0.0f, 1.0f);
    output.uv = input.uv;
    output.threshold = input.threshold;
    return output;
}
