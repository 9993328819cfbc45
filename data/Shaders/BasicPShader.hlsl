// Copies a render target onto the bound one; the blend state decides how it
// combines with what is there.

Texture2D source : register(t0);
SamplerState linearSampler : register(s0);

struct PixelIn
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
};

float4 PShader(PixelIn input) : SV_TARGET
{
    return source.Sample(linearSampler, input.uv);
}
