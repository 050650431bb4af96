// Scaling of a text part's characters with its box: a uniform factor scales the sizes and then
// corrects them until the text has its line count back; different factors in x and y become,
// style by style, changes of the size and of the width mode (natural, percent of the average
// width, percent of the height, absolute width). The box only grows.
#include "CTxTextParts.h"

#include "platform/CDC.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps sizes and absolute widths between 10 and 9990, so the result also fits the WORD fields it
// is stored in. The fraction is dropped, so callers that want rounding add 0.5 first.
int ClampSize(double v)
{
    return int(std::clamp(v, 10.0, 9990.0));
}

int ClampPercent(double v)
{
    return int(std::clamp(v, 10.0, 100.0));
}

} // namespace

void CTxTextParts::ScaleText(CDC* dc, double fx, double fy)
{
    // The negated test refuses NaN along with zero and negative factors.
    if (!(fx > 0) || !(fy > 0))
        return;
    // Compact() runs at the end only if Expand() returned 1 here; otherwise the part is left
    // expanded.
    const bool own = Expand() == 1;
    if (m_pBuffer && m_pBuffer->n > 0) {
        if (fx != fy)
            ScaleTextAxes(dc, fx, fy);
        else
            FitLineCount(dc, fx);
    }
    if (own)
        Compact();
}

void CTxTextParts::ScaleStyleSizes(double factor)
{
    if (!m_pBuffer)
        return;
    for (int i = 0; i < m_pBuffer->s; ++i) {
        TextStyleRecord& st = m_pBuffer->styles[std::size_t(i)];
        st.size = WORD(ClampSize(std::trunc(st.size * factor + 0.5)));
        // Percent widths follow the size by themselves; only an absolute width has to be scaled
        // beside it.
        if (st.widthMode == 3)
            st.absWidth = WORD(ClampSize(std::trunc(st.absWidth * factor + 0.5)));
    }
}

void CTxTextParts::FitLineCount(CDC* dc, double factor)
{
    ScaleStyleSizes(factor);
    ComputeAdvances(dc);
    // Read before Relayout() replaces it, so this is the line count from before the scaling.
    const int before = m_pBuffer->l;
    Relayout(0);
    // Too many lines shrink the sizes by 5 percent, too few enlarge them: 240 becomes 228 or 252.
    // The count can jump past the wanted value in both directions, so the rounds are limited to 50
    // and the last layout stands.
    for (int round = 0; round < 50 && m_pBuffer->l != before; ++round) {
        ScaleStyleSizes(m_pBuffer->l > before ? 0.95 : 1.05);
        ComputeAdvances(dc);
        Relayout(0);
    }
}

// Extent of a style on screen x (metric 0) or y (metric 1), in its present size and width mode. A
// failed measurement gives 0, which ScaleStyleAxis() guards its divisions against.
double CTxTextParts::StyleMetric(CDC* dc, const TextStyleRecord& style, int metric)
{
    CDC* use = dc ? dc : GetScreenDC();
    TEXTMETRIC tm;
    if (!MeasureStyle(use, style, &tm))
        return 0.0;
    // Along screen x: the average width of horizontal text, the character height of vertical.
    const bool alongWidth = (metric == 0) == IsHorizontal();
    return alongWidth ? double(tm.tmAveCharWidth) : double(tm.tmHeight);
}

// Finds the size at which the style, in natural width, measures about target on the given axis.
// The style itself is used for the trial measurements, so its size and mode are saved here and put
// back at the end; the caller assigns the result.
int CTxTextParts::FindSizeForMetric(CDC* dc, TextStyleRecord& st, double target, int metric)
{
    const WORD s = st.size;
    const std::int32_t mode = st.widthMode;
    st.widthMode = 0;
    auto at = [&](int size) {
        st.size = WORD(size);
        return StyleMetric(dc, st, metric);
    };
    // First guess by a straight line through the measurements at size 10 and at the present size.
    // With s 200, m10 5, ms 100 and target 50, x is 45/95 and k becomes 90 + 10 = 100. Equal
    // measurements would divide by zero, hence the denominator of 1.
    const double m10 = at(10);
    const double ms = at(s);
    const double denominator = ms == m10 ? 1.0 : ms - m10;
    const double x = (target - m10) / denominator;
    int result;
    if (x < 1 && s == 10) {
        result = 10;
    } else if (x > 1 && s == 9990) {
        result = 9990;
    } else {
        const int k = int(std::clamp(std::trunc(x * (s - 10) + 0.5) + 10, 10.0, 9990.0));
        const double mk = at(k);
        result = k;
        // Fonts do not grow exactly linearly, so the guess is corrected in steps of 10: downwards
        // to the first size that is not above the target, upwards to one below the first size that
        // reaches it.
        if (mk > target) {
            for (int size = k - 10; size > 10; size -= 10) {
                result = size;
                if (at(size) <= target)
                    break;
            }
        } else if (mk < target) {
            for (int size = k + 10; size < 9990; size += 10) {
                result = size;
                if (at(size) >= target) {
                    result = size - 1;
                    break;
                }
            }
        }
    }
    st.size = s;
    st.widthMode = mode;
    return ClampSize(result);
}

// One style, one axis (0 screen x, 1 screen y): the factor e becomes a change of the size and
// of the width mode. The axis' own percent mode is 1 (widths) or 2 (heights).
static void ScaleStyleAxis(CTxTextParts& part, CDC* dc, TextStyleRecord& st, double e, int axis)
{
    if (e == 1.0)
        return;
    const int own = axis == 0 ? 1 : 2, other = axis == 0 ? 2 : 1;
    WORD& ownPercent = axis == 0 ? st.widthPercent : st.heightPercent;
    WORD& otherPercent = axis == 0 ? st.heightPercent : st.widthPercent;
    const int b = 1 - axis;
    // With an absolute width the two axes are independent, so one field is scaled and the mode
    // stays.
    if (st.widthMode == 3) {
        WORD& v = axis == 0 ? st.absWidth : st.size;
        v = WORD(ClampSize(std::trunc(e * v + 0.5)));
        return;
    }
    const double X0 = part.StyleMetric(dc, st, axis);
    const double Y0 = part.StyleMetric(dc, st, b);
    auto natural = [&](int metric) {
        const std::int32_t mode = st.widthMode;
        st.widthMode = 0;
        const double m = part.StyleMetric(dc, st, metric);
        st.widthMode = mode;
        return m;
    };
    if (e > 1) {
        if (st.widthMode == own) {
            // While the enlarged extent is still below the natural one, raising the percentage is
            // enough: 50 percent with e 1.5 gives r 0.75 and 75 percent. The max keeps truncation
            // from lowering it.
            const double Xn = natural(axis);
            const double r = Xn > 0 ? e * X0 / Xn : 1.0;
            if (r < 1) {
                ownPercent = WORD(std::max<int>(ownPercent, ClampPercent(std::trunc(100 * r))));
                return;
            }
        }
        // Growing the size enlarges both axes, so the other axis is then pressed back by its
        // percentage. From natural width, size 100 and e 2 give size 200, Y0/Y1 is 0.5 and the
        // other percentage becomes 50.
        st.size = WORD(ClampSize(std::trunc(e * st.size)));
        st.widthMode = 0;
        const double Y1 = part.StyleMetric(dc, st, b);
        if (Y1 <= 0 || Y0 / Y1 >= 1)
            return;
        const int p = int(std::trunc(100 * Y0 / Y1));
        st.widthMode = other;
        otherPercent = WORD(std::max(p, 10));
        return;
    }
    int c = 100;
    if (st.widthMode == own) {
        const double Xn = natural(axis);
        const int t = Xn > 0 ? int(std::trunc(100 * e * X0 / Xn)) : 100;
        if (t >= 10) {
            ownPercent = WORD(std::min(t, 100));
            return;
        }
        // Less than 10 percent would be needed; 0 leads to the lower limit of 10 at the end.
        c = 0;
    } else if (st.widthMode == other) {
        const double target = e * X0;
        // The other axis is compressed now. Take the size that gives its present extent naturally,
        // then see what this axis measures there: if too much, compress this axis instead; if too
        // little, keep a larger size and compress the other axis less. With X0 100, Y0 50 and
        // equal natural extents, e 0.25 gives 50 percent on this axis, e 0.8 gives 62 on the
        // other.
        st.size = WORD(part.FindSizeForMetric(dc, st, Y0, b));
        st.widthMode = 0;
        const double Xs = part.StyleMetric(dc, st, axis);
        if (Xs > target) {
            c = int(std::trunc(100 * target / Xs));
        } else if (Xs == target) {
            return;
        } else {
            const WORD s0 = st.size;
            st.size = WORD(part.FindSizeForMetric(dc, st, target, axis));
            st.widthMode = 0;
            const double Yn = part.StyleMetric(dc, st, b);
            const int v = Yn > 0 ? int(std::trunc(100 * Y0 / Yn)) : 100;
            st.widthMode = other;
            if (v >= 10) {
                otherPercent = WORD(std::min(v, 100));
            } else {
                otherPercent = 10;
                // The percentage cannot go below 10, so the smaller of the two sizes limits the
                // overshoot on the other axis.
                st.size = std::min(st.size, s0);
            }
            return;
        }
    } else {
        c = int(std::trunc(100 * e));
    }
    if (c < 100) {
        st.widthMode = own;
        ownPercent = WORD(std::max(c, 10));
    } else {
        st.widthMode = 0;
        ownPercent = 100;
    }
}

void CTxTextParts::ScaleStyleWidths(CDC* dc, double factor)
{
    for (int i = 0; m_pBuffer && i < m_pBuffer->s; ++i)
        ScaleStyleAxis(*this, dc, m_pBuffer->styles[std::size_t(i)], factor, 0);
}

void CTxTextParts::ScaleStyleHeights(CDC* dc, double factor)
{
    for (int i = 0; m_pBuffer && i < m_pBuffer->s; ++i)
        ScaleStyleAxis(*this, dc, m_pBuffer->styles[std::size_t(i)], factor, 1);
}

void CTxTextParts::ScaleTextAxes(CDC* dc, double fx, double fy)
{
    // Widths go first; the height step then starts from the sizes and modes they left behind. The
    // caller has checked that the buffer exists.
    if (fx != 1.0)
        ScaleStyleWidths(dc, fx);
    if (fy != 1.0)
        ScaleStyleHeights(dc, fy);
    const bool horizontal = IsHorizontal();
    if ((horizontal && fx != 1.0) || (!horizontal && fy != 1.0))
        ComputeAdvances(dc);
    const DRect b0 = GetRect();
    FitAlong();
    const DRect fitted = GetRect();
    // The right and bottom edges never move inwards, even if the fitted text needs less room.
    const DRect b1{fitted.left, fitted.top, std::max(b0.right, fitted.right),
                   std::max(b0.bottom, fitted.bottom)};
    SetBox(b1);
    StackLines(0);
    FitAcross(1);
    const TextEditBuffer& b = *m_pBuffer;
    double t = 0;
    // The far edge of the last line is the depth of the whole text; the box is extended to it
    // downwards for horizontal text, to the right for vertical.
    if (b.l > 0)
        t = b.lines[std::size_t(b.l - 1)].across + b.lines[std::size_t(b.l - 1)].thickness;
    DRect box = b1;
    if (horizontal && t > b1.Height())
        box.bottom = b1.top + t;
    else if (!horizontal && t > b1.Width())
        box.right = b1.left + t;
    SetBox(box);
}
