#pragma once

// How failing tests show Qt's own geometry: by its numbers, not its bytes.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <ostream>

#include "Printers.h"

inline void PrintTo(const QPoint& p, std::ostream* out) {
    *out << "(" << p.x() << ", " << p.y() << ")";
}

inline void PrintTo(const QSize& s, std::ostream* out) {
    *out << s.width() << " x " << s.height();
}

inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}
