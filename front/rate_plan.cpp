// The output's frame rate (see rate_plan.h).
#include "front/rate_plan.h"

#include <cmath>

namespace front {
namespace {

// Beyond this the PSP's divisor is no frame rate of a movie but a listing's
// timebase: NTSC's rate is taken.
constexpr int kPspMostDivisor = 8;

// MPEG-4 Part 2 codes time in ticks of 1/N s with N at most 65535
// (vop_time_increment_resolution), and FFmpeg's encoder ticks at the frame
// rate's numerator: 120000/1001 cannot be coded, 2997/25 can.
constexpr int64_t kMostTicks = 65535;

Rational Codable(Rational rate) {
  rate = Reduced(rate);
  for (const int64_t den : {1000, 100, 10, 1}) {
    if (rate.num <= kMostTicks) break;
    rate = Reduced({static_cast<int64_t>(std::llround(rate.Value() * den)), den});
  }
  return rate;
}

}  // namespace

Rational PlanRate(const SourceVideo& source, const OutputVideo& output) {
  if (output.rate.Given()) return output.rate;
  Rational rate = Reduced(source.frameRate);
  if (!rate.Given()) return {};
  if (rate.Value() < kLeastRate) {
    const int64_t repeats = static_cast<int64_t>(std::ceil(kLeastRate / rate.Value() - 1e-9));
    rate = Reduced({rate.num * repeats, rate.den});
  }
  if (output.kind == OutputKind::kPsp && rate.Value() > kPspMostRate * 1.001) {
    const int divisor = static_cast<int>(std::ceil(rate.Value() / kPspMostRate - 0.002));
    rate = divisor > kPspMostDivisor ? Rational{30000, 1001} : Reduced({rate.num, rate.den * divisor});
  }
  return Codable(rate);
}

}  // namespace front
