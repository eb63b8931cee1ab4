#include "control/Pid.h"

#include <cmath>
#include <initializer_list>

namespace control {
namespace {

constexpr std::size_t kHistory = 10;
constexpr std::size_t kPreloaded = 9;  // entry 9 keeps its value

bool AllFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void Shift(std::array<float, kHistory>& h) {
    for (std::size_t i = kHistory - 1; i >= 1; --i) h[i] = h[i - 1];
}

}  // namespace

bool AutomaticStep(ControllerState& c, double pv, const TankConfig& p, float tmc) {
    const double T = tmc;
    const double Td = p.Td;
    if (!(T > 0.0) || !(Td >= 0.0)) return false;

    // Entries [0] before the shift are entries [1] after it, [1] is [2].
    const double y1 = c.Y[0];
    const double y2 = c.Y[1];
    const double m1 = c.M[0];
    const double e1 = c.E[0];
    const double re1 = c.RE[0];

    const auto ta = static_cast<float>(0.1 * Td);
    const auto y0 = static_cast<float>(pv);
    const auto re0 = static_cast<float>(c.SPR);
    const auto e0 = static_cast<float>(c.SPR - pv);

    // Td = 0 is the PI case: the filter factor is 0 and so is the derivative.
    double md = 0.0;
    if (Td > 0.0) {
        const double a = ta > 0.0F ? std::exp(-T / ta) : 0.0;
        md = a * c.Md + (1.0 - a) * (Td / T) * (y0 - 2.0 * y1 + y2);
    }
    const auto mdStored = static_cast<float>(md);

    const double m0 =
        m1 + p.Kc * (p.MCREF * (re0 - re1) - (y0 - y1) + (T * p.Ti / 2.0) * (e0 + e1) - mdStored);
    const auto m0Stored = static_cast<float>(m0);

    if (!AllFinite({ta, y0, re0, e0, mdStored, m0Stored})) return false;

    float man = m0Stored;
    if (man < 0.0F) man = 0.0F;
    if (man > 100.0F) man = 100.0F;

    Shift(c.Y);
    Shift(c.M);
    Shift(c.E);
    Shift(c.RE);
    c.Ta = ta;
    c.Y[0] = y0;
    c.RE[0] = re0;
    c.E[0] = e0;
    c.Md = mdStored;
    // With integral action the history holds the clamped output, so a
    // saturated output leaves the limit on the first falling increment.
    c.M[0] = p.Ti > 0.0F ? man : m0Stored;
    c.MAN = man;
    return true;
}

void ManualStep(ControllerState& c) {
    for (std::size_t i = 1; i < kHistory; ++i) c.Y[i] = c.M[i] = c.E[i] = c.RE[i] = 0.0F;
    c.Md = 0.0F;
}

void Preload(ControllerState& c, double pv, double sp) {
    const auto y = static_cast<float>(pv);
    const auto re = static_cast<float>(sp);
    for (std::size_t i = 0; i < kPreloaded; ++i) {
        if (std::isfinite(y)) c.Y[i] = y;
        c.M[i] = c.MAN;
        if (std::isfinite(re)) c.RE[i] = re;
    }
}

}  // namespace control
