/*
 * Basic.cpp - ROI areas, range FWHM and smoothing.
 */
#include "Basic.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mensura {

namespace {

double At(const int32_t* counts, int ch, int first)
{
    return static_cast<double>(counts[std::clamp(ch, first, Channels - 1)]);
}

// Level just outside the range: near = adjacent channel, mid = two out, far = three out.
double SideLevel(double near, double mid, double far)
{
    if ((mid - near) * (mid - near) < 9.0 * mid && (mid - far) * (mid - far) < 9.0 * mid)
        return (near + mid + far) / 3.0;
    return mid;
}

} // namespace

RoiArea AreaNet(const int32_t* counts, int left, int right, int first)
{
    RoiArea r;
    for (int k = left; k <= right; ++k)
        r.Gross += counts[k];
    const double b1 = SideLevel(At(counts, left - 1, first), At(counts, left - 2, first), At(counts, left - 3, first));
    const double b2 =
        SideLevel(At(counts, right + 1, first), At(counts, right + 2, first), At(counts, right + 3, first));
    r.Background = (b1 + b2) * 0.5 * (right - left + 1);
    r.Net = r.Gross - r.Background;
    return r;
}

double FwhmOfRange(const int32_t* counts, int first, int last)
{
    if (last - first < 2)
        return -1.0;
    const double y0 = counts[first], y1 = counts[last];
    auto net = [&](int k) { return counts[k] - (y0 + (y1 - y0) * (k - first) / (last - first)); };
    int top = first;
    for (int k = first + 1; k <= last; ++k)
        if (net(k) > net(top))
            top = k;
    double height = net(top);
    if (!(height > 0.0) || top == first || top == last)
        return -1.0;
    // Parabola through the top three points gives the height between channels.
    const double a = net(top - 1), c = net(top + 1);
    const double denom = a - 2.0 * height + c;
    if (denom < 0.0) {
        const double shift = 0.5 * (a - c) / denom;
        if (std::fabs(shift) <= 0.5)
            height -= 0.25 * (a - c) * shift;
    }
    const double half = 0.5 * height;
    int l = top;
    while (l > first && net(l) > half)
        --l;
    int r = top;
    while (r < last && net(r) > half)
        ++r;
    if (net(l) > half || net(r) > half)
        return -1.0;
    // Between the last channel above and the first at or below half height: on a Gaussian flank
    // the logarithm of the counts is nearly straight, so interpolate it where both are positive.
    auto cross = [&](int below, int above) {
        const double yb = net(below), ya = net(above);
        const double f = (yb > 0.0) ? (std::log(half) - std::log(yb)) / (std::log(ya) - std::log(yb))
                                    : (half - yb) / (ya - yb);
        return below + f * (above - below);
    };
    return cross(r, r - 1) - cross(l, l + 1);
}

void SmoothBinomial(int32_t* counts, int points, int count)
{
    const int h = (points - 1) / 2;
    if (count < points)
        return;
    std::vector<double> w(points);
    // Row `points - 1` of Pascal's triangle, normalised.
    w[0] = 1.0;
    for (int k = 1; k < points; ++k)
        w[k] = w[k - 1] * (points - k) / k;
    const double total = std::pow(2.0, points - 1);
    std::vector<int32_t> src(counts, counts + count);
    for (int i = h; i < count - h; ++i) {
        double s = 0.0;
        for (int j = -h; j <= h; ++j)
            s += w[j + h] * src[i + j];
        counts[i] = static_cast<int32_t>(std::lround(s / total));
    }
}

} // namespace mensura
