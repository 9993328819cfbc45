// Additive particles: colour weighted by its alpha, so that under additive
// blending transparent parts add nothing. Leaves the glow target alone.

Texture2D particleTexture : register(t0);
SamplerState linearSampler : register(s0);

struct PixelIn
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
    float4 glow : COLOR1;
    float glowIntensity : TEXCOORD1;
    nointerpolation uint glowEnabled : TEXCOORD2;
};

struct PixelOut
{
    float4 scene : SV_TARGET0;
    float4 glow : SV_TARGET1;
    float4 sprites : SV_TARGET2;
};

PixelOut PShader(PixelIn input)
{
    PixelOut output;
    float4 texel = particleTexture.Sample(linearSampler, input.uv) * input.colour;
    float4 added = float4(texel.rgb * texel.a, texel.a);
    output.scene = added;
    output.glow = float4(0.0f, 0.0f, 0.0f, 0.0f);
    output.sprites = added;
    return output;
}
