#include "ui/ThemeColors.h"

#include <algorithm>
#include <cmath>

namespace {

double Luminance(const QColor& color) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor Mix(const QColor& under, const QColor& over, double amount) {
    auto channel = [amount](float a, float b) { return a + (b - a) * amount; };
    const QColor u = under.toRgb();
    const QColor o = over.toRgb();
    return QColor::fromRgbF(channel(u.redF(), o.redF()), channel(u.greenF(), o.greenF()),
                            channel(u.blueF(), o.blueF()));
}

// Text on a mark reads as well as body text should.
constexpr double kReadable = 4.5;

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TintedColors Tinted(const QPalette& palette, const QColor& lightTint, const QColor& darkTint) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    if (Luminance(base) >= Luminance(text)) {
        return {lightTint, text};
    }
    // Dark: the strongest tint the light text still reads on, in steps of a
    // tenth; the base alone when even the faintest would not do.
    for (int tenths = 10; tenths > 0; --tenths) {
        const QColor mark = Mix(base, darkTint, tenths / 10.0);
        if (ContrastRatio(mark, text) >= kReadable) {
            return {mark, text};
        }
    }
    return {base, text};
}

TintedColors SearchMarkColors(const QPalette& palette) {
    return Tinted(palette, QColor(0xFF, 0xE0, 0x40), QColor(0xFF, 0xC0, 0x00));
}

TintedColors RefusedFieldColors(const QPalette& palette) {
    return Tinted(palette, QColor(0xFF, 0xB8, 0xB8), QColor(0xFF, 0x30, 0x30));
}
