#include "logic/code_point.h"

#include <algorithm>

bool code_point_less(QStringView a, QStringView b)
{
    // Units from U+E000 up stand for lower code points than surrogate pairs
    // (U+10000 and above): move them below the surrogates and compare units.
    const auto rank = [](char16_t unit) -> char16_t {
        if (unit < 0xD800)
            return unit;
        return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return rank(a[i].unicode()) < rank(b[i].unicode());
    }
    return a.size() < b.size();
}
