// Ratios of whole numbers (see rational.h).
#include "front/rational.h"

#include <cmath>
#include <numeric>

namespace front {

Rational Reduced(Rational r) {
  const int64_t g = std::gcd(r.num, r.den);
  // The gcd is 0 only for 0/0, where the divisions below would be by zero.
  if (g == 0) return r;
  return {r.num / g, r.den / g};
}

std::string RationalText(Rational r) {
  r = Reduced(r);
  return r.den == 1 ? std::to_string(r.num) : std::to_string(r.num) + "/" + std::to_string(r.den);
}

Rational ListedRate(double fps) {
  if (!std::isfinite(fps) || fps <= 0 || fps >= 1e6) return {};
  const double ntsc = fps * 1.001;
  // 29.97 gives 29.99997, so 30000/1001; the second test keeps out a whole 5, whose 5.005 also
  // lies within 0.01 of 5.
  if (std::fabs(ntsc - std::round(ntsc)) < 0.01 && std::fabs(fps - std::round(fps)) > 0.01) {
    return {static_cast<int64_t>(std::round(ntsc)) * 1000, 1001};
  }
  if (std::fabs(fps - std::round(fps)) < 0.01) return {static_cast<int64_t>(std::round(fps)), 1};
  // 12.5 becomes 12500/1000, then 25/2.
  return Reduced({static_cast<int64_t>(std::round(fps * 1000)), 1000});
}

}  // namespace front
