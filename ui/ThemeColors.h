#pragma once

// Colours of our own marks drawn from the palette in force, so that they read
// on a light and a dark one alike: a tint laid over the palette's base, with
// the palette's text on it.

#include <QColor>
#include <QPalette>

// The contrast of two colours by their relative luminance, from 1 (none) to
// 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// A background marked with a tint and the text to write on it.
struct TintedColors {
    QColor background;
    QColor text;
};

// On a light palette `lightTint` itself; on a dark one as much of `darkTint`
// over the base as leaves the palette's text readable. The text is the
// palette's.
TintedColors Tinted(const QPalette& palette, const QColor& lightTint, const QColor& darkTint);

// The occurrences of the search text in a memo.
TintedColors SearchMarkColors(const QPalette& palette);
// A search field whose text cannot be searched.
TintedColors RefusedFieldColors(const QPalette& palette);
