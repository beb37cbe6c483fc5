#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace drawing {

Surface SurfaceOf(TPixels* pixels, const std::optional<TPaintTarget>& target) {
    if (target) {
        return {target->Pixels, &target->Parts, &*target};
    }
    Surface surface;
    if (pixels) {
        surface.Pixels = pixels->View();
    }
    return surface;
}

TRect Fill(const Surface& surface, const TRect& rect, std::uint32_t color) {
    TRect changed;
    surface.ForEachClip([&](const TRect& clip) {
        const TRect area = Intersection(rect, clip);
        for (int y = area.Top; y < area.Bottom; ++y) {
            std::fill_n(surface.Pixels.Row(y) + area.Left, area.Width(), color);
        }
        changed = Union(changed, area);
    });
    return changed;
}

TRect Stretch(const Surface& surface, const TRect& to, const TPixels& source, const TRect& from) {
    if (!HasSize(to) || !HasSize(from)) {
        return {};
    }
    const TStretchAxis across(from.Width(), to.Width());
    const TStretchAxis down(from.Height(), to.Height());
    // The source pixels of `from` that lie within the source, counted from its corner.
    const auto within = [](int start, int size, int extent) {
        return std::pair{
            static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{start}, 0, size)),
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t{extent} - start, 0, size))};
    };
    const auto [firstColumn, endColumn] = within(from.Left, from.Width(), source.Width);
    const auto [firstRow, endRow] = within(from.Top, from.Height(), source.Height);
    if (firstColumn >= endColumn || firstRow >= endRow) {
        return {};
    }
    const auto [left, right] = across.TargetsOf(firstColumn, endColumn);
    const auto [top, bottom] = down.TargetsOf(firstRow, endRow);
    const TRect shown{to.Left + left, to.Top + top, to.Left + right, to.Top + bottom};
    const bool sameWidth = from.Width() == to.Width();

    std::vector<int> columns;  // the source column of each target column of an area
    TRect changed;
    surface.ForEachClip([&](const TRect& clip) {
        const TRect area = Intersection(shown, clip);
        if (IsEmpty(area)) {
            return;
        }
        const auto width = static_cast<std::size_t>(area.Width());
        if (!sameWidth) {
            columns.resize(width);
            for (std::size_t i = 0; i < width; ++i) {
                columns[i] = from.Left + across.SourceOf(area.Left + static_cast<int>(i) - to.Left);
            }
        }
        int previousRow = -1;
        const std::uint32_t* previous = nullptr;
        for (int y = area.Top; y < area.Bottom; ++y) {
            std::uint32_t* out = surface.Pixels.Row(y) + area.Left;
            const int sourceRow = from.Top + down.SourceOf(y - to.Top);
            if (sourceRow == previousRow) {
                std::memcpy(out, previous, width * sizeof(std::uint32_t));
            } else if (sameWidth) {
                // The source may be the target itself.
                std::memmove(out, source.Row(sourceRow) + from.Left + (area.Left - to.Left),
                             width * sizeof(std::uint32_t));
            } else {
                const std::uint32_t* in = source.Row(sourceRow);
                const int* column = columns.data();
                for (std::size_t i = 0; i < width; ++i) {
                    out[i] = in[column[i]];
                }
            }
            previousRow = sourceRow;
            previous = out;
        }
        changed = Union(changed, area);
    });
    return changed;
}

}  // namespace drawing
