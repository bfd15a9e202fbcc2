// A ratio of whole numbers, as FFmpeg writes aspects ("16/15") and frame
// rates ("30000/1001"): one type for both, so that each is reduced and
// written the same way.
#pragma once

#include <cstdint>
#include <string>

namespace front {

struct Rational {
  int64_t num = 0;  // 0: not given
  int64_t den = 1;

  bool Given() const { return num > 0 && den > 0; }
  double Value() const { return den ? static_cast<double>(num) / den : 0; }
  bool operator==(const Rational& o) const { return num == o.num && den == o.den; }
  bool operator!=(const Rational& o) const { return !(*this == o); }
};

// The same ratio in lowest terms (a zero denominator stays as it is).
Rational Reduced(Rational r);

// "num/den" in lowest terms, or "num" where the denominator is 1: what
// FFmpeg's filters take for a rate or an aspect.
std::string RationalText(Rational r);

// A frame rate as FFmpeg's listing rounds it ("29.97", "23.98", "25"),
// made exact again: the NTSC rates (n*1000/1001), whole rates, and anything
// else to a thousandth. Nothing for a rate that is not positive.
Rational ListedRate(double fps);

}  // namespace front
