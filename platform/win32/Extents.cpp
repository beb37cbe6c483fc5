#include "platform/win32/Extents.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Rounds in 64 bits and clamps to an int, since std::lround gives a 32-bit long here.
int RoundedInt(double value) {
    return static_cast<int>(std::clamp<double>(std::round(value), INT_MIN, INT_MAX));
}

}  // namespace

double RatioOfDpi(UINT dpi) {
    return (dpi ? dpi : USER_DEFAULT_SCREEN_DPI) / double(USER_DEFAULT_SCREEN_DPI);
}

int ToDevice(int logical, double ratio) {
    return RoundedInt(logical * ratio);
}

int DeviceExtent(int logical, double ratio) {
    return ToDevice(std::clamp(logical, 0, MaxClientExtent), ratio);
}

int LogicalExtent(LONG device, double ratio) {
    return RoundedInt(std::max<LONG>(device, 0) / ratio);
}

TPoint FrameSize(LONG width, LONG height, double ratio) {
    const LONG most = DeviceExtent(MaxClientExtent, ratio);
    return {std::clamp<LONG>(width, 0, most), std::clamp<LONG>(height, 0, most)};
}
