#include "formatGuid.h"

void formatGuid(const std::uint8_t *bytes16, char *text)
{
    static const char digits[] = "0123456789ABCDEF";
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    *text++ = '{';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            *text++ = '-';
        }
        const std::uint8_t byte = bytes16[order[i]];
        *text++ = digits[byte >> 4];
        *text++ = digits[byte & 15];
    }
    *text = '}';
}

std::string formatGuid(const std::uint8_t *bytes16)
{
    std::string text(GuidTextSize, '\0');
    formatGuid(bytes16, text.data());
    return text;
}
