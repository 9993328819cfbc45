// Nine-tap Gaussian along one axis; the vertex shader gives the step.

Texture2D source : register(t0);
SamplerState linearSampler : register(s0);

struct PixelIn
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    float2 texelStep : TEXCOORD1;
};

static const float weights[5] = { 0.2270270f, 0.1945946f, 0.1216216f, 0.0540541f, 0.0162162f };

float4 PShader(PixelIn input) : SV_TARGET
{
    float4 sum = source.Sample(linearSampler, input.uv) * weights[0];
    for (int i = 1; i < 5; ++i)
    {
        float2 offset = input.texelStep * i;
        sum += source.Sample(linearSampler, input.uv + offset) * weights[i];
        sum += source.Sample(linearSampler, input.uv - offset) * weights[i];
    }
    return sum;
}
