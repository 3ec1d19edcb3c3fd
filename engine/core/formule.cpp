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
  char op = 0;             // '+', '-', '*', '/', '(' or ')' for operators
  std::string_view text;   // number text as typed, or the operator symbol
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

void readNumber(std::string_view f, std::size_t& pos, Formule& formule) {
  std::size_t start = pos;
  std::size_t separators = 0;
  while (pos < f.size() && (isDigit(static_cast<unsigned char>(f[pos])) || f[pos] == '.' || f[pos] == ',')) {
    if (f[pos] == '.' || f[pos] == ',') ++separators;
    ++pos;
  }
  std::string_view raw = f.substr(start, pos - start);
  if (separators > 1) throw CalcError("Nombre invalide : " + std::string(raw));
  formule.nombres.push_back(avecPointDecimal(raw, [](std::string_view lu) { return Decimal::parse(lu); }));
  formule.tokens.push_back(Token{Token::Number, 0, raw, static_cast<std::uint32_t>(formule.nombres.size() - 1)});
}

Formule tokenize(std::string_view f) {
  Formule formule;
  auto& tokens = formule.tokens;
  for (std::size_t pos = 0; pos < f.size();) {
    std::size_t next = pos;
    char32_t c = nextCodePoint(f, next);
    if (isSpace(c)) {
      pos = next;
      continue;
    }
    bool separatorThenDigit = (c == U'.' || c == U',') && pos + 1 < f.size() && isDigit(static_cast<unsigned char>(f[pos + 1]));
    if (isDigit(c) || separatorThenDigit) {
      readNumber(f, pos, formule);
      continue;
    }
    char op = 0;
    switch (c) {
      case U'+': case U'-': case U'*': case U'/': case U'(': case U')': op = static_cast<char>(c); break;
      case U'x': case U'X': case U'×': op = '*'; break;
      case U'÷': op = '/'; break;
      case U'−': op = '-'; break;
      default: {
        std::string ch;
        appendUtf8(ch, c);
        throw CalcError("Caractère non autorisé : " + ch);
      }
    }
    tokens.push_back(Token{Token::Operator, op, symbole(op)});
    pos = next;
  }
  return formule;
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
  // Takes the numbers out of `formule`: each is used once.
  Decimal run(Formule& formule) {
    const auto& tokens = formule.tokens;
    std::size_t i = 0;
    for (;;) {
      // Expecting a factor.
      if (i == tokens.size()) throw CalcError("Formule incomplète");
      const Token& t = tokens[i++];
      if (t.kind == Token::Number) {
        values_.push_back(std::move(formule.nombres[t.indice]));
        factorComplete();
      } else if (t.op == '-' || t.op == '+') {
        ops_.push_back(t.op == '-' ? 'n' : 'p');  // unary
        continue;
      } else if (t.op == '(') {
        ops_.push_back('(');
        ++openGroups_;
        continue;
      } else {
        throw CalcError("Symbole inattendu : " + std::string(t.text));
      }
      // Expecting an operator, a closing parenthesis or the end.
      for (;;) {
        if (i == tokens.size()) {
          reduceSums();
          if (openGroups_ > 0) throw CalcError("Parenthèse fermante manquante");
          return std::move(values_.back());
        }
        const Token& n = tokens[i];
        if (n.kind == Token::Operator && n.op == ')') {
          reduceSums();
          if (ops_.empty()) throw CalcError("Symbole inattendu : )");
          ops_.pop_back();  // the matching "("
          --openGroups_;
          ++i;
          factorComplete();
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
        if (openGroups_ > 0) throw CalcError("Parenthèse fermante manquante");
        throw CalcError("Symbole inattendu : " + std::string(n.text));
      }
    }
  }

 private:
  // A factor has just been completed: apply the signs in front of it, then a
  // pending product or quotient, exactly when a recursive descent would.
  void factorComplete() {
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
          if (right.isZero()) throw CalcError("Division par zéro");
          left = left / right;
        }
        // A sign in front of a completed term cannot be pending here: signs
        // bind to the factor that follows them, which was reduced above.
      } else {
        break;
      }
    }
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
  if (auto court = evaluerFormuleCourte(formule)) return std::move(*court);
  return evaluerFormuleGenerale(formule);
}

Decimal evaluerFormuleGenerale(std::string_view formule) {
  std::string_view f = trimSpaces(formule);
  if (!f.empty() && f.front() == '=') f = trimSpaces(f.substr(1));
  if (f.empty()) throw CalcError("Formule vide");
  try {
    Formule formule = tokenize(f);
    return Evaluator().run(formule);
  } catch (const DecimalRangeError&) {
    throw CalcError("Valeur décimale invalide : " + std::string(formule));
  }
}

}  // namespace ovrelia
