#include "core/formule.hpp"

#include "core/calc_error.hpp"
#include "core/formule_courte.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <string>

namespace ovrelia {
namespace {

// A number's value is kept apart (`Formule::nombres`, by `indice`): operators,
// most of the tokens, then carry no decimal to build, copy and destroy.
struct Token {
  enum Kind { Number, Operator } kind;
  char op = 0;               // '+', '-', '*', '/', '(' or ')' for operators
  std::string_view text;     // number text as typed, or the operator symbol
  std::uint32_t indice = 0;  // a number's place in Formule::nombres
};

// Formulas are short: their tokens and stacks stay on the stack.
struct Formule {
  boost::container::small_vector<Token, 16> tokens;
  boost::container::small_vector<Decimal, 8> nombres;
};

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string_view symbole(char op) {
  switch (op) {
    case '+': return "+";
    case '-': return "-";
    case '*': return "*";
    case '/': return "/";
    case '(': return "(";
    default: return ")";
  }
}

// Errors are reported by value, not thrown: a take-off of thousands of lignes
// may hold a few hundred bad formulas, and a throw costs far more than
// evaluating one.
bool echec(std::string& erreur, std::string message) {
  erreur = std::move(message);
  return false;
}

bool readNumber(std::string_view f, std::size_t& pos, Formule& formule, std::string& erreur) {
  std::size_t start = pos;
  std::size_t separators = 0;
  while (pos < f.size() && (isDigit(static_cast<unsigned char>(f[pos])) || f[pos] == '.' || f[pos] == ',')) {
    if (f[pos] == '.' || f[pos] == ',') ++separators;
    ++pos;
  }
  std::string_view raw = f.substr(start, pos - start);
  if (separators > 1) return echec(erreur, "Nombre invalide : " + std::string(raw));
  formule.nombres.push_back(avecPointDecimal(raw, [](std::string_view lu) { return Decimal::parse(lu); }));
  formule.tokens.push_back(Token{Token::Number, 0, raw, static_cast<std::uint32_t>(formule.nombres.size() - 1)});
  return true;
}

bool tokenize(std::string_view f, Formule& formule, std::string& erreur) {
  auto& tokens = formule.tokens;
  for (std::size_t pos = 0; pos < f.size();) {
    std::size_t next = pos;
    char32_t c = nextCodePoint(f, next);
    if (isSpace(c)) {
      pos = next;
      continue;
    }
    bool separatorThenDigit =
        (c == U'.' || c == U',') && pos + 1 < f.size() && isDigit(static_cast<unsigned char>(f[pos + 1]));
    if (isDigit(c) || separatorThenDigit) {
      if (!readNumber(f, pos, formule, erreur)) return false;
      continue;
    }
    char op = 0;
    switch (c) {
      case U'+':
      case U'-':
      case U'*':
      case U'/':
      case U'(':
      case U')': op = static_cast<char>(c); break;
      case U'x':
      case U'X':
      case U'×': op = '*'; break;
      case U'÷': op = '/'; break;
      case U'−': op = '-'; break;
      default: {
        std::string ch;
        appendUtf8(ch, c);
        return echec(erreur, "Caractère non autorisé : " + ch);
      }
    }
    tokens.push_back(Token{Token::Operator, op, symbole(op)});
    pos = next;
  }
  return true;
}

// Evaluates the token list with explicit stacks so that deep nesting cannot
// exhaust the call stack. Results and errors match a recursive descent over
//   expression := term (("+"|"-") term)*
//   term       := factor (("*"|"/") factor)*
//   factor     := "-" factor | "+" factor | "(" expression ")" | number
// including which error is reported first: a product or quotient is computed
// as soon as its right factor is complete.
class Evaluator {
 public:
  // Takes the numbers out of `formule`: each is used once. None, with the
  // reason in `erreur`, for a malformed formula or a division by zero.
  std::optional<Decimal> run(Formule& formule, std::string& erreur) {
    const auto& tokens = formule.tokens;
    std::size_t i = 0;
    for (;;) {
      // Expecting a factor.
      if (i == tokens.size()) return echecVide(erreur, "Formule incomplète");
      const Token& t = tokens[i++];
      if (t.kind == Token::Number) {
        values_.push_back(std::move(formule.nombres[t.indice]));
        if (!factorComplete(erreur)) return std::nullopt;
      } else if (t.op == '-' || t.op == '+') {
        ops_.push_back(t.op == '-' ? 'n' : 'p');  // unary
        continue;
      } else if (t.op == '(') {
        ops_.push_back('(');
        ++openGroups_;
        continue;
      } else {
        return echecVide(erreur, "Symbole inattendu : " + std::string(t.text));
      }
      // Expecting an operator, a closing parenthesis or the end.
      for (;;) {
        if (i == tokens.size()) {
          reduceSums();
          if (openGroups_ > 0) return echecVide(erreur, "Parenthèse fermante manquante");
          return std::move(values_.back());
        }
        const Token& n = tokens[i];
        if (n.kind == Token::Operator && n.op == ')') {
          reduceSums();
          if (ops_.empty()) return echecVide(erreur, "Symbole inattendu : )");
          ops_.pop_back();  // the matching "("
          --openGroups_;
          ++i;
          if (!factorComplete(erreur)) return std::nullopt;
          continue;
        }
        if (n.kind == Token::Operator && (n.op == '+' || n.op == '-' || n.op == '*' || n.op == '/')) {
          if (n.op == '+' || n.op == '-') reduceSums();
          ops_.push_back(n.op);
          ++i;
          break;
        }
        // A value where an operator should be: inside parentheses the group
        // is left open; at the top level the token is left over.
        if (openGroups_ > 0) return echecVide(erreur, "Parenthèse fermante manquante");
        return echecVide(erreur, "Symbole inattendu : " + std::string(n.text));
      }
    }
  }

 private:
  static std::optional<Decimal> echecVide(std::string& erreur, std::string message) {
    echec(erreur, std::move(message));
    return std::nullopt;
  }

  // A factor has just been completed: apply the signs in front of it, then a
  // pending product or quotient, exactly when a recursive descent would.
  bool factorComplete(std::string& erreur) {
    while (!ops_.empty()) {
      char op = ops_.back();
      if (op == 'n') {
        values_.back() = -values_.back();
        ops_.pop_back();
      } else if (op == 'p') {
        ops_.pop_back();
      } else if (op == '*' || op == '/') {
        ops_.pop_back();
        Decimal right = std::move(values_.back());
        values_.pop_back();
        Decimal& left = values_.back();
        if (op == '*') {
          left = left * right;
        } else {
          if (right.isZero()) return echec(erreur, "Division par zéro");
          left = left / right;
        }
        // A sign in front of a completed term cannot be pending here: signs
        // bind to the factor that follows them, which was reduced above.
      } else {
        break;
      }
    }
    return true;
  }

  void reduceSums() {
    while (!ops_.empty() && (ops_.back() == '+' || ops_.back() == '-')) {
      char op = ops_.back();
      ops_.pop_back();
      Decimal right = std::move(values_.back());
      values_.pop_back();
      values_.back() = op == '+' ? values_.back() + right : values_.back() - right;
    }
  }

  boost::container::small_vector<Decimal, 8> values_;
  boost::container::small_vector<char, 16> ops_;
  std::size_t openGroups_ = 0;
};

}  // namespace

Decimal evaluerFormule(std::string_view formule) {
  std::string erreur;
  if (auto valeur = evaluerFormule(formule, erreur)) return std::move(*valeur);
  throw CalcError(erreur);
}

std::optional<Decimal> evaluerFormule(std::string_view formule, std::string& erreur) {
  if (auto court = evaluerFormuleCourte(formule)) return court;
  return evaluerFormuleGenerale(formule, erreur);
}

Decimal evaluerFormuleGenerale(std::string_view formule) {
  std::string erreur;
  if (auto valeur = evaluerFormuleGenerale(formule, erreur)) return std::move(*valeur);
  throw CalcError(erreur);
}

std::optional<Decimal> evaluerFormuleGenerale(std::string_view formule, std::string& erreur) {
  std::string_view f = trimSpaces(formule);
  if (!f.empty() && f.front() == '=') f = trimSpaces(f.substr(1));
  if (f.empty()) {
    erreur = "Formule vide";
    return std::nullopt;
  }
  try {
    Formule lue;
    if (!tokenize(f, lue, erreur)) return std::nullopt;
    return Evaluator().run(lue, erreur);
  } catch (const DecimalRangeError&) {
    erreur = "Valeur décimale invalide : " + std::string(formule);
    return std::nullopt;
  }
}

}  // namespace ovrelia
