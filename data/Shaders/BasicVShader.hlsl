// Full-screen pass: the unit quad, doubled, covers the whole target.

struct VertexIn
{
    float3 position : POSITION;
    float2 uv : TEXCOORD;
};

struct VertexOut
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

VertexOut VShader(VertexIn input)
{
    VertexOut output;
    output.position = float4(input.position.xy * 2.0f, 0.0f, 1.0f);
    output.uv = input.uv;
    return output;
}
