// Writes a sprite into the scene, glow and sprites-only targets.

Texture2D spriteTexture : register(t0);
Texture2D glowTexture : register(t1);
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
    float4 texel = spriteTexture.Sample(linearSampler, input.uv) * input.colour;
    output.scene = texel;
    output.sprites = texel;
    if (input.glowEnabled != 0)
    {
        float4 mask = glowTexture.Sample(linearSampler, input.uv);
        output.glow = float4(input.glow.rgb * mask.rgb * input.glowIntensity,
                             mask.a * input.glow.a * input.colour.a);
    }
    else
    {
        // A sprite without glow still hides the glow of what lies behind it.
        output.glow = float4(0.0f, 0.0f, 0.0f, texel.a);
    }
    return output;
}
