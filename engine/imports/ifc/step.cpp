/*
 * Reads an ISO-10303-21 text. It checks the leading magic, finds the DATA keyword outside header
 * strings and comments, and takes the schema name from FILE_SCHEMA. Lecteur then scans each "#id =
 * TYPE(...);" once, verifying syntax and recording its id, interned type index, and the offset and
 * length of its attribute list. Complex instances are verified but not recorded. Lookups
 * binary-search the id-sorted records and re-parse one attribute list on demand into ValeurStep
 * trees, with strings decoded from STEP escapes to UTF-8. The FichierStep owns the text that the
 * offsets refer to.
 */
#include "imports/ifc/step.hpp"

#include <algorithm>
#include <cctype>

namespace ovrelia {

namespace {

// ASCII-only character classes that do not depend on the locale.
bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool chiffre(char c) { return c >= '0' && c <= '9'; }
bool lettre(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool nomChar(char c) { return lettre(c) || chiffre(c); }

// Positions in error messages are byte offsets from the start of the text.
std::string position(std::size_t p) { return std::to_string(p); }

// Encodes a code point as 1 to 4 UTF-8 bytes; e.g. 0xE9 gives 0xC3 0xA9. Values above U+10FFFF and
// lone surrogate values become U+FFFD.
void ajouterUtf8(std::string& s, std::uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int hex(char c) {
  if (chiffre(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// n hexadecimal digits at s[i], or -1.
long long lireHex(std::string_view s, std::size_t i, int n) {
  // -1 when fewer than n characters remain or any of them is not hexadecimal; "00E9" gives 233.
  if (i + static_cast<std::size_t>(n) > s.size()) return -1;
  long long v = 0;
  for (int k = 0; k < n; ++k) {
    const int h = hex(s[i + static_cast<std::size_t>(k)]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// The scanner: checks the syntax of the DATA section while indexing it, then
// reads the values of one instance on demand. Nesting is counted, never recursed
// past kProfondeurStepMax.
class Lecteur {
 public:
  // t_ is a view, so the text must outlive the reader; p_ is the byte offset of the next
  // character.
  explicit Lecteur(std::string_view t, std::size_t p = 0) : t_(t), p_(p) {}

  std::size_t pos() const { return p_; }
  bool fin() const { return p_ >= t_.size(); }
  // '\0' past the end makes every comparison with an expected character fail instead of reading
  // out of range.
  char c() const { return p_ < t_.size() ? t_[p_] : '\0'; }

  void sauterBlancs() {
    while (p_ < t_.size()) {
      if (blanc(t_[p_])) {
        ++p_;
      } else if (t_[p_] == '/' && p_ + 1 < t_.size() && t_[p_ + 1] == '*') {
        const std::size_t f = t_.find("*/", p_ + 2);
        // An unterminated comment is an error rather than silently ending the scan.
        if (f == std::string_view::npos) throw ErreurStep("commentaire non terminé à la position " + position(p_));
        p_ = f + 2;
      } else {
        break;
      }
    }
  }

  void attendre(char x) {
    sauterBlancs();
    if (c() != x) throw ErreurStep(std::string("« ") + x + " » attendu à la position " + position(p_));
    ++p_;
  }

  // May return an empty view; callers check for that.
  std::string_view nom() {
    const std::size_t d = p_;
    while (p_ < t_.size() && nomChar(t_[p_])) ++p_;
    return t_.substr(d, p_ - d);
  }

  std::uint64_t entier() {
    const std::size_t d = p_;
    std::uint64_t n = 0;
    while (p_ < t_.size() && chiffre(t_[p_])) {
      // At most 18 digits keeps n below 10^18, well within uint64; a 19th digit throws.
      if (p_ - d >= 18) throw ErreurStep("référence illisible à la position " + position(d));
      n = n * 10 + static_cast<std::uint64_t>(t_[p_] - '0');
      ++p_;
    }
    // "#" followed by no digit is rejected.
    if (p_ == d) throw ErreurStep("référence illisible à la position " + position(d));
    return n;
  }

  // A parenthesised list at p_ (its "(" included), checked without building it.
  void verifierListe() {
    attendre('(');
    int profondeur = 1;
    sauterBlancs();
    // An empty top-level list closes at once, and the loop below does not run.
    if (c() == ')') {
      ++p_;
      --profondeur;
    }
    while (profondeur > 0) {
      sauterBlancs();
      // One value; a nested list or a typed value opens a level.
      const char x = c();
      // A nested list opens a level. An empty one closes again at once and falls through to the
      // separator check; otherwise continue goes on to its first value.
      if (x == '(') {
        if (++profondeur > kProfondeurStepMax)
          throw ErreurStep("imbrication trop profonde à la position " + position(p_));
        ++p_;
        sauterBlancs();
        if (c() == ')') {
          ++p_;
          --profondeur;
        } else {
          continue;
        }
      } else if (lettre(x)) {
        nom();
        sauterBlancs();
        if (c() != '(') throw ErreurStep("valeur illisible à la position " + position(p_));
        if (++profondeur > kProfondeurStepMax)
          throw ErreurStep("imbrication trop profonde à la position " + position(p_));
        ++p_;
        sauterBlancs();
        if (c() == ')') {
          ++p_;
          --profondeur;
        } else {
          continue;
        }
      } else {
        valeurSimple(nullptr);
      }
      // After a value: "," then another value, or ")" closing a level.
      for (;;) {
        sauterBlancs();
        if (c() == ',') {
          ++p_;
          break;
        }
        if (c() == ')') {
          ++p_;
          if (--profondeur == 0) return;
          continue;
        }
        throw ErreurStep("« , » ou « ) » attendu à la position " + position(p_));
      }
    }
  }

  // A value that is neither a list nor a typed value; `sortie` null only checks it.
  void valeurSimple(ValeurStep* sortie) {
    // $ is Vide, * is Derive, #n is Ref, '…' is decoded text, "…" is raw text, .NAME. is Enum, and
    // a number is kept as its text.
    const std::size_t d = p_;
    const char x = c();
    if (x == '$' || x == '*') {
      ++p_;
      if (sortie) sortie->sorte = x == '$' ? ValeurStep::Sorte::Vide : ValeurStep::Sorte::Derive;
    } else if (x == '#') {
      ++p_;
      const std::uint64_t n = entier();
      if (sortie) {
        sortie->sorte = ValeurStep::Sorte::Ref;
        sortie->ref = n;
      }
    } else if (x == '\'') {
      ++p_;
      for (;;) {
        const std::size_t q = t_.find('\'', p_);
        if (q == std::string_view::npos) throw ErreurStep("chaîne non terminée");
        p_ = q + 1;
        // A quote followed by another quote is an escaped quote inside the string, so scanning
        // continues.
        if (c() == '\'') {
          ++p_;
          continue;
        }
        break;
      }
      if (sortie) {
        sortie->sorte = ValeurStep::Sorte::Texte;
        // The slice excludes both delimiting quotes before decoding.
        sortie->v = decoderTexteStep(t_.substr(d + 1, p_ - d - 2));
      }
    } else if (x == '"') {
      const std::size_t q = t_.find('"', p_ + 1);
      if (q == std::string_view::npos) throw ErreurStep("chaîne non terminée");
      p_ = q + 1;
      if (sortie) {
        sortie->sorte = ValeurStep::Sorte::Texte;
        // Double-quoted contents are kept as they are, without decoding escapes.
        sortie->v = std::string(t_.substr(d + 1, q - d - 1));
      }
    } else if (x == '.') {
      ++p_;
      const std::string_view n = nom();
      if (n.empty() || c() != '.') throw ErreurStep("valeur illisible à la position " + position(d));
      ++p_;
      if (sortie) {
        sortie->sorte = ValeurStep::Sorte::Enum;
        sortie->v = std::string(n);
      }
    } else if (x == '+' || x == '-' || chiffre(x)) {
      // At least one digit is required before any point, and an exponent needs at least one digit.
      // "-1.5E-3" is kept whole as text.
      if (x == '+' || x == '-') ++p_;
      const std::size_t chiffres = p_;
      while (chiffre(c())) ++p_;
      if (p_ == chiffres) throw ErreurStep("valeur illisible à la position " + position(d));
      if (c() == '.') {
        ++p_;
        while (chiffre(c())) ++p_;
      }
      if (c() == 'E' || c() == 'e') {
        ++p_;
        if (c() == '+' || c() == '-') ++p_;
        const std::size_t e = p_;
        while (chiffre(c())) ++p_;
        if (p_ == e) throw ErreurStep("valeur illisible à la position " + position(d));
      }
      if (sortie) {
        sortie->sorte = ValeurStep::Sorte::Nombre;
        sortie->v = std::string(t_.substr(d, p_ - d));
      }
    } else {
      throw ErreurStep("valeur illisible à la position " + position(d));
    }
  }

  // Reads a checked value (the text was verified, so depth is bounded).
  void valeur(ValeurStep& v, int profondeur) {
    sauterBlancs();
    if (profondeur > kProfondeurStepMax) throw ErreurStep("imbrication trop profonde à la position " + position(p_));
    if (c() == '(') {
      v.sorte = ValeurStep::Sorte::Liste;
      liste(v.liste, profondeur + 1);
    } else if (lettre(c())) {
      v.sorte = ValeurStep::Sorte::Type;
      std::string n(nom());
      // Type names are upper-cased, as instance types are in lire.
      std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return std::toupper(ch); });
      v.v = std::move(n);
      liste(v.liste, profondeur + 1);
      // A typed value keeps only its first parameter. IFCLENGTHMEASURE(2.5) becomes Type
      // "IFCLENGTHMEASURE" with one Nombre child "2.5".
      if (v.liste.size() > 1) v.liste.resize(1);
    } else {
      valeurSimple(&v);
    }
  }

  // Appends to sortie without clearing it.
  void liste(std::vector<ValeurStep>& sortie, int profondeur) {
    attendre('(');
    sauterBlancs();
    if (c() == ')') {
      ++p_;
      return;
    }
    for (;;) {
      sortie.emplace_back();
      valeur(sortie.back(), profondeur);
      sauterBlancs();
      if (c() == ',') {
        ++p_;
        continue;
      }
      if (c() == ')') {
        ++p_;
        return;
      }
      throw ErreurStep("« , » ou « ) » attendu à la position " + position(p_));
    }
  }

 private:
  std::string_view t_;
  std::size_t p_;
};

// Case-insensitive search for `mot` in t[debut, fin).
std::size_t chercher(std::string_view t, std::string_view mot, std::size_t debut, std::size_t fin) {
  if (fin > t.size()) fin = t.size();
  for (std::size_t i = debut; i + mot.size() <= fin; ++i) {
    std::size_t k = 0;
    while (k < mot.size() && std::toupper(static_cast<unsigned char>(t[i + k])) == mot[k]) ++k;
    if (k == mot.size()) return i;
  }
  return std::string_view::npos;
}

// The start of the "DATA;" keyword outside strings and comments of the header.
std::size_t debutDonnees(std::string_view t, std::size_t depuis) {
  // Quoted strings and comments are skipped whole; a doubled quote is read as two strings back to
  // back. Returns npos on an unterminated string or comment.
  for (std::size_t i = depuis; i < t.size(); ++i) {
    const char x = t[i];
    if (x == '\'') {
      const std::size_t q = t.find('\'', i + 1);
      if (q == std::string_view::npos) return std::string_view::npos;
      i = q;
    } else if (x == '/' && i + 1 < t.size() && t[i + 1] == '*') {
      const std::size_t q = t.find("*/", i + 2);
      if (q == std::string_view::npos) return std::string_view::npos;
      i = q + 1;
    } else if ((x == 'D' || x == 'd') && (i == 0 || !nomChar(t[i - 1])) && chercher(t, "DATA", i, i + 4) == i) {
      std::size_t j = i + 4;
      while (j < t.size() && blanc(t[j])) ++j;
      if (j < t.size() && (t[j] == ';' || t[j] == '(')) return i;
    }
  }
  return std::string_view::npos;
}

// Returns the first quoted text after FILE_SCHEMA, upper-cased: FILE_SCHEMA(('ifc4')) gives
// "IFC4". Returns empty when the keyword or its quotes are missing.
std::string schemaDe(std::string_view entete) {
  const std::size_t f = chercher(entete, "FILE_SCHEMA", 0, entete.size());
  if (f == std::string_view::npos) return {};
  const std::size_t q = entete.find('\'', f);
  if (q == std::string_view::npos) return {};
  const std::size_t r = entete.find('\'', q + 1);
  if (r == std::string_view::npos) return {};
  std::string s(entete.substr(q + 1, r - q - 1));
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::toupper(ch); });
  return s;
}

}  // namespace

std::string decoderTexteStep(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char x = s[i];
    if (x == '\'' && i + 1 < s.size() && s[i + 1] == '\'') {
      r += '\'';
      i += 2;
    } else if (x == '\\' && s.compare(i, 4, "\\X2\\") == 0) {
      std::size_t j = i + 4;
      std::uint32_t haut = 0;
      for (long long u; (u = lireHex(s, j, 4)) >= 0; j += 4) {
        const auto cu = static_cast<std::uint32_t>(u);
        // A high surrogate is held until the next unit. A following low surrogate combines with
        // it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cu >= 0xD800 && cu <= 0xDBFF) {
          haut = cu;
          continue;
        }
        if (cu >= 0xDC00 && cu <= 0xDFFF && haut) {
          ajouterUtf8(r, 0x10000 + ((haut - 0xD800) << 10) + (cu - 0xDC00));
        } else {
          ajouterUtf8(r, cu);
        }
        haut = 0;
      }
      i = s.compare(j, 4, "\\X0\\") == 0 ? j + 4 : j;
    } else if (x == '\\' && s.compare(i, 4, "\\X4\\") == 0) {
      std::size_t j = i + 4;
      for (long long u; (u = lireHex(s, j, 8)) >= 0; j += 8) ajouterUtf8(r, static_cast<std::uint32_t>(u));
      i = s.compare(j, 4, "\\X0\\") == 0 ? j + 4 : j;
    } else if (x == '\\' && s.compare(i, 3, "\\X\\") == 0 && lireHex(s, i + 3, 2) >= 0) {
      ajouterUtf8(r, static_cast<std::uint32_t>(lireHex(s, i + 3, 2)));
      i += 5;
    } else if (x == '\\' && s.compare(i, 3, "\\S\\") == 0 && i + 3 < s.size()) {
      // Example: \S\i gives 0x69 + 128 = 0xE9.
      ajouterUtf8(r, static_cast<unsigned char>(s[i + 3]) + 128u);
      i += 4;
    } else if (x == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      r += '\\';
      i += 2;
    } else {
      r += x;
      ++i;
    }
  }
  return r;
}

FichierStep FichierStep::lire(std::string texte) {
  FichierStep f;
  f.texte_ = std::move(texte);
  const std::string_view t = f.texte_;
  std::size_t p = 0;
  while (p < t.size() && blanc(t[p])) ++p;
  // q starts just after the 12 magic characters and skips the blanks before the required ";".
  std::size_t q = p + 12;
  while (q < t.size() && blanc(t[q])) ++q;
  if (t.compare(p, 12, "ISO-10303-21") != 0 || q >= t.size() || t[q] != ';')
    throw ErreurStep("pas un fichier STEP (ISO-10303-21)");
  const std::size_t data = debutDonnees(t, q + 1);
  if (data == std::string_view::npos) throw ErreurStep("section DATA absente");
  f.schema_ = schemaDe(t.substr(q + 1, data - q - 1));

  // The reader starts just after the 4 letters of DATA.
  Lecteur l(t, data + 4);
  l.sauterBlancs();
  if (l.c() == '(') l.verifierListe();  // parameters of the DATA section (later editions)
  l.attendre(';');
  std::unordered_map<std::string, std::uint32_t> numeros;
  bool trie = true;
  // Instances are read until ENDSEC (any case) or the end of the text.
  for (;;) {
    l.sauterBlancs();
    if (l.fin() || chercher(t, "ENDSEC", l.pos(), l.pos() + 6) == l.pos()) break;
    if (l.c() != '#') throw ErreurStep("instance attendue à la position " + position(l.pos()));
    Lecteur suite(t, l.pos() + 1);
    const std::uint64_t id = suite.entier();
    l = suite;
    l.attendre('=');
    l.sauterBlancs();
    // Complex instances are verified for syntax but get no record, so looking up their ids finds
    // nothing.
    if (l.c() == '(') {  // a complex instance of several entity types: checked, not kept
      l.verifierListe();
      l.attendre(';');
      continue;
    }
    std::string nom(l.nom());
    if (nom.empty()) throw ErreurStep("corps d'instance illisible pour #" + std::to_string(id));
    std::transform(nom.begin(), nom.end(), nom.begin(), [](unsigned char ch) { return std::toupper(ch); });
    l.sauterBlancs();
    // debut is the offset of the attribute list's "(", which instance() re-parses later.
    const std::size_t debut = l.pos();
    l.verifierListe();
    // The stored length is 32 bits, so a longer body is rejected.
    if (l.pos() - debut > 0xFFFFFFFFu) throw ErreurStep("corps d'instance illisible pour #" + std::to_string(id));
    l.attendre(';');
    // Type names are interned: numeros maps each name to its index in types_, so each record
    // stores an index instead of a string.
    auto [it, nouveau] = numeros.try_emplace(nom, static_cast<std::uint32_t>(f.types_.size()));
    if (nouveau) f.types_.push_back(nom);
    // Equal ids also clear trie, which sends duplicates down the sort path where they are
    // detected.
    if (!f.emplacements_.empty() && f.emplacements_.back().id >= id) trie = false;
    f.emplacements_.push_back({id, it->second, static_cast<std::uint32_t>(l.pos() - debut), debut});
    // Ids for each type are listed in file order, which may differ from id order.
    f.parType_[nom].push_back(id);
  }
  // Sorting happens only when ids did not arrive strictly increasing. An already increasing
  // sequence can hold no duplicates, so the duplicate check is only needed here.
  if (!trie) {
    std::stable_sort(f.emplacements_.begin(), f.emplacements_.end(),
                     [](const Emplacement& a, const Emplacement& b) { return a.id < b.id; });
    const auto double_ = std::adjacent_find(f.emplacements_.begin(), f.emplacements_.end(),
                                            [](const Emplacement& a, const Emplacement& b) { return a.id == b.id; });
    if (double_ != f.emplacements_.end())
      throw ErreurStep("instance #" + std::to_string(double_->id) + " définie deux fois");
  }
  return f;
}

// Binary search relies on emplacements_ being sorted by id, which lire guarantees.
const FichierStep::Emplacement* FichierStep::emplacement(std::uint64_t id) const {
  const auto it = std::lower_bound(emplacements_.begin(), emplacements_.end(), id,
                                   [](const Emplacement& e, std::uint64_t n) { return e.id < n; });
  return it != emplacements_.end() && it->id == id ? &*it : nullptr;
}

std::string_view FichierStep::typeDe(std::uint64_t id) const {
  const Emplacement* e = emplacement(id);
  // An unknown id gives an empty view.
  return e ? std::string_view(types_[e->type]) : std::string_view();
}

std::optional<InstanceStep> FichierStep::instance(std::uint64_t id) const {
  const Emplacement* e = emplacement(id);
  if (!e) return std::nullopt;
  InstanceStep i{id, types_[e->type], {}};
  // The attribute list is parsed again on each call, starting at depth 1.
  Lecteur l(texte_, e->debut);
  l.liste(i.attributs, 1);
  return i;
}

const std::vector<std::uint64_t>& FichierStep::deType(std::string_view type) const {
  // For an unknown type, a static empty vector is returned so that the reference is always valid.
  // The match is exact against the upper-cased names stored by lire.
  static const std::vector<std::uint64_t> aucun;
  const auto it = parType_.find(std::string(type));
  return it == parType_.end() ? aucun : it->second;
}

}  // namespace ovrelia
