// Keeps what is brighter than the threshold, scaled by how far above it is.

Texture2D source : register(t0);
SamplerState linearSampler : register(s0);

struct PixelIn
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float threshold : TEXCOORD1;
};

float4 PShader(PixelIn input) : SV_TARGET
{
    float4 texel = source.Sample(linearSampler, input.uv);
    float luminance = dot(texel.rgb, float3(0.2126f, 0.7152f, 0.0722f));
    float kept = saturate((luminance - input.threshold) / max(1.0f - input.threshold, 0.0001f));
    return float4(texel.rgb * kept, 1.0f);
}
