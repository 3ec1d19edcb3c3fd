/*
 * Runs one decimal test row: parses operand a with Decimal::parse, maps the rounding name to a
 * RoundingMode, then dispatches on op, reading digits as a precision only for the four arithmetic
 * operations and b as a place count for toDP and toFixed. Any std::exception thrown along the way,
 * from parsing, std::stoi or the Decimal operations, is caught and returned as "ERREUR " followed
 * by its message, so a bad row never stops the run.
 */
#include "core/vecteurs_decimaux.hpp"

#include "core/decimal.hpp"

#include <stdexcept>

namespace ovrelia {
namespace {

// Names match exactly and case-sensitively; an unknown name throws, and the caller turns that into
// an ERREUR row.
RoundingMode modeNamed(std::string_view name) {
  if (name == "UP") return RoundingMode::Up;
  if (name == "DOWN") return RoundingMode::Down;
  if (name == "CEIL") return RoundingMode::Ceiling;
  if (name == "FLOOR") return RoundingMode::Floor;
  if (name == "HALF_UP") return RoundingMode::HalfUp;
  if (name == "HALF_DOWN") return RoundingMode::HalfDown;
  if (name == "HALF_EVEN") return RoundingMode::HalfEven;
  if (name == "HALF_CEIL") return RoundingMode::HalfCeiling;
  if (name == "HALF_FLOOR") return RoundingMode::HalfFloor;
  throw std::invalid_argument("unknown rounding mode " + std::string(name));
}

}  // namespace

std::string executerVecteurDecimal(std::string_view op, std::string_view a, std::string_view b, std::string_view digits,
                                   std::string_view rounding) {
  try {
    Decimal x = Decimal::parse(a);
    // The mode is parsed before op is looked at, so even ceil, floor and trunc rows need a valid
    // rounding name.
    RoundingMode mode = modeNamed(rounding);
    if (op == "plus" || op == "minus" || op == "times" || op == "div") {
      // std::stoi throws on non-numeric digits, which ends as an ERREUR result.
      DecimalContext ctx{std::stoi(std::string(digits)), mode};
      Decimal y = Decimal::parse(b);
      if (op == "plus") return Decimal::add(x, y, ctx).toString();
      if (op == "minus") return Decimal::sub(x, y, ctx).toString();
      if (op == "times") return Decimal::mul(x, y, ctx).toString();
      return Decimal::div(x, y, ctx).toString();
    }
    if (op == "ceil") return x.ceil().toString();
    if (op == "floor") return x.floor().toString();
    if (op == "trunc") return x.trunc().toString();
    if (op == "round") return x.roundToPlaces(0, mode).toString();
    // Here b is a count of places, not a second operand.
    if (op == "toDP" || op == "toFixed") return x.roundToPlaces(std::stoll(std::string(b)), mode).toString();
    return "ERREUR unknown operation " + std::string(op);
  } catch (const std::exception& e) {
    return std::string("ERREUR ") + e.what();
  }
}

}  // namespace ovrelia
