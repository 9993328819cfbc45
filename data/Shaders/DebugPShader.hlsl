// Debug lines in their flat colour.

struct PixelIn
{
    float4 position : SV_POSITION;
    float4 colour : COLOR0;
};

float4 PShader(PixelIn input) : SV_TARGET
{
    return input.colour;
}
