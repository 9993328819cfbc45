// Full-screen horizontal blur: SCREEN is the target's width in pixels, which
// gives the step between two taps.

struct VertexIn
{
    float3 position : POSITION;
    float2 uv : TEXCOORD;
    float screen : SCREEN;
};

struct VertexOut
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float2 texelStep : TEXCOORD1;
};

VertexOut VShader(VertexIn input)
{
    VertexOut output;
    output.position = float4(input.position.xy * 2.0f, 0.0f, 1.0f);
    output.uv = input.uv;
    output.texelStep = float2(1.0f, 0.0f) / max(input.screen, 1.0f);
    return output;
}
