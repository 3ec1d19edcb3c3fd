/*
 * Implements the immutable JSON value: its construction, the lifetime rules of its tagged union,
 * structural edits and serialisation. A value is a type tag plus either inline text or one shared
 * pointer. An edit to an array copies its whole element vector. An object keeps sorted members in
 * shared blocks, so avec and sans copy a single block and reuse the others through
 * morceauxPartages and depuisMorceaux. ecrireJson walks the same blocks and caches the text of
 * small ones, and equality tries pointer identity before it compares contents.
 */
#include "core/valeur.hpp"

#include "core/octets.hpp"

#include <algorithm>

namespace ovrelia {

using detail::BlocObjet;
using detail::BlocTableau;
using detail::Morceau;

namespace {

// The largest block avec keeps before it splits one; an object built in one go uses blocks of half
// this, 32 members.
constexpr std::size_t kTailleMorceau = 64;

// These statics let elements() and operator[] return references even for other types or for absent
// names.
const std::vector<Valeur>& tableauVide() {
  static const std::vector<Valeur> vide;
  return vide;
}

const Valeur& valeurNulle() {
  static const Valeur nulle;
  return nulle;
}

bool avant(const Membre& m, std::string_view nom) { return std::string_view(m.first) < nom; }

// Index of the block that holds (or would hold) `nom`.
std::size_t indexDuMorceau(const BlocObjet& o, std::string_view nom) {
  // The first block whose first name is greater than `nom`, minus one.
  auto it = std::upper_bound(o.morceaux.begin(), o.morceaux.end(), nom,
                             [](std::string_view n, const std::shared_ptr<const Morceau>& m) {
                               return n < std::string_view(m->membres.front().first);
                             });
  // Requires every block to be non-empty, since front() is read; sans drops a block rather than
  // empty it. Example: with blocks starting "a", "m" and "t" and nom "p", the first greater block
  // is "t" at index 2, so block 1 is chosen; a name before "a" gives 0.
  return it == o.morceaux.begin() ? 0 : static_cast<std::size_t>(it - o.morceaux.begin()) - 1;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is broken.
std::size_t longueurUtf8(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // Lead 0xC2–0xDF gives 2 bytes, 0xE0–0xEF gives 3 and 0xF0–0xF4 gives 4; 0xC0, 0xC1, 0xF5 and
  // above, and stray continuation bytes give 0.
  std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
  // Only the second byte can show these cases; for example E0 80 80 is an overlong form of U+0000.
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) {
    return 0;  // overlong forms, surrogates, beyond U+10FFFF
  }
  return n;
}

}  // namespace

// Escapes as JSON.stringify does; broken UTF-8 (which JSON cannot carry)
// becomes U+FFFD so that every reader can parse the text.
void ecrireTexteJson(std::string& out, std::string_view s) {
  out.push_back('"');
  // debut marks the first byte not yet copied: ordinary bytes are only scanned, then copied as one
  // run just before an escape or at the end.
  std::size_t debut = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Runs of plain ASCII (no quote, backslash or control character) go eight bytes at a time.
    while (i + 8 <= s.size()) {
      std::uint64_t x = motA(s.data() + i);
      // A word with a high bit set, or one that motOrdinaireJson rejects, drops to the
      // byte-by-byte checks below.
      if ((x & 0x8080808080808080ULL) != 0 || !motOrdinaireJson(x)) break;
      i += 8;
    }
    if (i >= s.size()) break;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      std::size_t n = longueurUtf8(s, i);
      if (n > 0) {
        i += n - 1;
        continue;
      }
      out.append(s, debut, i - debut);
      out += "\xEF\xBF\xBD";
      // Only the one offending byte is replaced; scanning resumes at the next byte, which may
      // itself begin a valid sequence.
      debut = i + 1;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, debut, i - debut);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static const char* hex = "0123456789abcdef";
        // Other control characters become a backslash, u, 00 and two lower-case hex digits, so
        // 0x1F ends in 1f; DEL (0x7F) passes through unescaped.
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
      }
    }
    debut = i + 1;
  }
  out.append(s, debut, std::string_view::npos);
  out.push_back('"');
}

namespace {

// A block keeps its text only while it is small: a block holding a large
// nested value is re-assembled from that value's own cached blocks, so that a
// change deep inside a large document copies its text once, and an undo step
// never keeps a second copy of a whole document alive.
constexpr std::size_t kCacheMax = std::size_t{16} * 1024;

void ecrireMorceau(std::string& out, const Morceau& m) {
  // Blocks are immutable and shared, so a cached text stays valid for every value holding the
  // block; a block newly made by avec or sans starts with no cache.
  if (m.jsonCalcule) {
    out += m.json;
    return;
  }
  std::size_t debut = out.size();
  bool premier = true;
  for (const Membre& membre : m.membres) {
    if (!premier) out.push_back(',');
    premier = false;
    ecrireTexteJson(out, membre.first);
    out.push_back(':');
    membre.second.ecrireJson(out);
  }
  // Only the members are cached, without braces, because ecrireJson adds the braces and the commas
  // between blocks. A block whose text is over 16 KiB is written afresh each time.
  if (out.size() - debut <= kCacheMax) {
    m.json.assign(out, debut, std::string::npos);
    m.jsonCalcule = true;
  }
}

}  // namespace

// Called from the copy constructor on storage with no live member, so d_.bloc is built in place
// rather than assigned. Null, booleans, arrays and objects copy d_.bloc too; it is empty for null
// and booleans.
void Valeur::copierDepuis(const Valeur& autre) {
  type_ = autre.type_;
  booleen_ = autre.booleen_;
  court_ = autre.court_;
  longueur_ = autre.longueur_;
  if (court_) std::memcpy(d_.court, autre.d_.court, kTexteCourt);
  else new (&d_.bloc) std::shared_ptr<const void>(autre.d_.bloc);
}

Valeur::Valeur(const Valeur& autre) { copierDepuis(autre); }

// A value moved from is null.
Valeur::Valeur(Valeur&& autre) noexcept
    : type_(autre.type_), booleen_(autre.booleen_), court_(autre.court_), longueur_(autre.longueur_) {
  if (court_) std::memcpy(d_.court, autre.d_.court, kTexteCourt);
  else new (&d_.bloc) std::shared_ptr<const void>(std::move(autre.d_.bloc));
  // The source's pointer has been moved out, so it is destroyed and rebuilt empty; this leaves a
  // valid null whose destructor still has a member to destroy.
  autre.liberer();
  new (&autre.d_.bloc) std::shared_ptr<const void>();
  autre.type_ = Type::Null;
  autre.court_ = false;
  autre.longueur_ = 0;
}

Valeur& Valeur::operator=(const Valeur& autre) {
  if (this == &autre) return *this;
  // Copy first, because releasing this value could free the block that holds autre, as in v =
  // v["x"], where the member lives in v's own block.
  Valeur copie(autre);  // autre may live inside what this value holds
  return *this = std::move(copie);
}

Valeur& Valeur::operator=(Valeur&& autre) noexcept {
  if (this == &autre) return *this;
  // garde takes over this value's storage, so after liberer() the union holds only an empty
  // pointer. Placement new then rebuilds this value from autre, and garde's destructor frees the
  // old block only on return.
  Valeur garde(std::move(*this));  // released last: autre may live inside it
  liberer();
  new (this) Valeur(std::move(autre));
  return *this;
}

namespace {

// A long text's block: its length, then its bytes, in one buffer the value
// points at, so that reading it follows a single pointer (a std::string
// would add a second one to its own buffer).
std::shared_ptr<const void> blocTexte(std::string_view texte) {
  const std::size_t taille = texte.size();
  // The length and the bytes share one allocation; texte() reads the length back with memcpy,
  // which needs no alignment.
  char* p = new char[sizeof taille + taille];
  std::memcpy(p, &taille, sizeof taille);
  std::memcpy(p + sizeof taille, texte.data(), taille);
  // The array deleter matches new[], and the conversion to shared_ptr<const void> keeps that
  // deleter.
  return std::shared_ptr<const char>(p, std::default_delete<const char[]>());
}

}  // namespace

void Valeur::texteDepuis(Type type, std::string_view texte) {
  type_ = type;
  // Example on 64-bit: "12.50" (5 bytes) stays inline, while a 20-byte text gets a block.
  // liberer() runs before court_ changes, because it reads court_ to know whether a pointer is
  // live.
  if (texte.size() <= kTexteCourt) {
    liberer();
    court_ = true;
    longueur_ = static_cast<std::uint8_t>(texte.size());
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (!texte.empty()) std::memcpy(d_.court, texte.data(), texte.size());
    return;
  }
  fixerBloc(blocTexte(texte));
}

void Valeur::fixerBloc(std::shared_ptr<const void> bloc) {
  liberer();
  court_ = false;
  longueur_ = 0;
  new (&d_.bloc) std::shared_ptr<const void>(std::move(bloc));
}

// Delegating to the default constructor builds the empty pointer the union needs before the tag
// changes.
Valeur::Valeur(bool b) : Valeur() {
  type_ = Type::Booleen;
  booleen_ = b;
}
Valeur::Valeur(const char* texte) : Valeur(std::string_view(texte)) {}
Valeur::Valeur(std::string_view texte) : Valeur() { texteDepuis(Type::Texte, texte); }
Valeur::Valeur(const std::string& texte) : Valeur() { texteDepuis(Type::Texte, texte); }

Valeur Valeur::nombre(const std::string& texteJson) {
  Valeur v;
  v.texteDepuis(Type::Nombre, texteJson);
  return v;
}

// Example: -42 is stored as the number text "-42".
Valeur Valeur::entier(long long n) { return nombre(std::to_string(n)); }

Valeur Valeur::tableau(std::vector<Valeur> elements) {
  Valeur v;
  v.type_ = Type::Tableau;
  v.fixerBloc(std::make_shared<const BlocTableau>(BlocTableau{std::move(elements)}));
  return v;
}

Valeur Valeur::objet(std::vector<Membre> membres) {
  Valeur v;
  v.type_ = Type::Objet;
  // Members usually arrive sorted (our own JSON text is): take them as they are.
  bool tries = std::adjacent_find(membres.begin(), membres.end(), [](const Membre& a, const Membre& b) {
                 return !(a.first < b.first);
               }) == membres.end();
  if (tries) {
    v.fixerMembresTries(std::move(membres));
    return v;
  }
  // Sort positions by (name, position) so that a repeated name keeps its
  // last value, as JSON.parse does.
  std::vector<std::size_t> ordre(membres.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    int c = membres[a].first.compare(membres[b].first);
    return c < 0 || (c == 0 && a < b);
  });
  std::vector<Membre> uniques;
  uniques.reserve(membres.size());
  // Example: ("b",1), ("a",2), ("b",3) sorts to positions 1, 0, 2; the second "b" then overwrites
  // the first, giving a:2 and b:3.
  for (std::size_t i : ordre) {
    if (!uniques.empty() && uniques.back().first == membres[i].first)
      uniques.back().second = std::move(membres[i].second);
    else uniques.push_back(std::move(membres[i]));
  }
  v.fixerMembresTries(std::move(uniques));
  return v;
}

const BlocObjet* Valeur::objetBloc() const {
  // When booleen_ is true, d_.bloc points at a lone Morceau, so there is no BlocObjet to return.
  return type_ == Type::Objet && !booleen_ ? static_cast<const BlocObjet*>(d_.bloc.get()) : nullptr;
}

std::size_t Valeur::nombreDeMorceaux() const {
  if (type_ != Type::Objet) return 0;
  return booleen_ ? 1 : objetBloc()->morceaux.size();
}

std::size_t Valeur::membresPartages(const Valeur& autre) const {
  if (type_ != Type::Objet || autre.type_ != Type::Objet) return 0;
  std::vector<const Morceau*> leurs;
  leurs.reserve(autre.nombreDeMorceaux());
  for (std::size_t i = 0; i < autre.nombreDeMorceaux(); ++i) leurs.push_back(&autre.morceau(i));
  // Blocks are compared by address only, after sorting autre's pointers, so the cost is one sort
  // plus one binary search per block of this value.
  std::sort(leurs.begin(), leurs.end());
  std::size_t partages = 0;
  for (std::size_t i = 0; i < nombreDeMorceaux(); ++i) {
    const Morceau* m = &morceau(i);
    if (std::binary_search(leurs.begin(), leurs.end(), m)) partages += m->membres.size();
  }
  return partages;
}

void Valeur::fixerMorceauSeul(std::shared_ptr<const Morceau> m) {
  type_ = Type::Objet;
  fixerBloc(std::move(m));
  booleen_ = true;
}

void Valeur::fixerBlocObjet(std::shared_ptr<const BlocObjet> bloc) {
  type_ = Type::Objet;
  fixerBloc(std::move(bloc));
  booleen_ = false;
}

// Members sorted by name: one block for a record, blocks half full for a
// larger object so that insertions seldom split them.
void Valeur::fixerMembresTries(std::vector<Membre>&& tries) {
  // Example: 70 sorted members give blocks of 32, 32 and 6 with taille 70; up to 32 members make
  // one block with no BlocObjet.
  if (tries.size() <= kTailleMorceau / 2) {
    auto m = std::make_shared<Morceau>();
    m->membres.assign(std::make_move_iterator(tries.begin()), std::make_move_iterator(tries.end()));
    fixerMorceauSeul(std::move(m));
    return;
  }
  auto bloc = std::make_shared<BlocObjet>();
  bloc->taille = tries.size();
  for (std::size_t i = 0; i < tries.size(); i += kTailleMorceau / 2) {
    auto m = std::make_shared<Morceau>();
    std::size_t fin = std::min(tries.size(), i + kTailleMorceau / 2);
    m->membres.assign(std::make_move_iterator(tries.begin() + static_cast<std::ptrdiff_t>(i)),
                      std::make_move_iterator(tries.begin() + static_cast<std::ptrdiff_t>(fin)));
    bloc->morceaux.push_back(std::move(m));
  }
  fixerBlocObjet(std::move(bloc));
}

const BlocTableau* Valeur::tableauBloc() const {
  return type_ == Type::Tableau ? static_cast<const BlocTableau*>(d_.bloc.get()) : nullptr;
}

const std::vector<Valeur>& Valeur::elements() const {
  const BlocTableau* t = tableauBloc();
  return t ? t->elements : tableauVide();
}

Valeur Valeur::avecElement(std::size_t index, Valeur v) const {
  const auto& e = elements();
  if (index >= e.size()) return *this;
  // An out-of-range index, or a replacement identical by memeValeur, returns this very value.
  if (e[index].memeValeur(v)) return *this;
  // An array is one vector, so any change copies all its elements, each copy sharing its own
  // blocks.
  std::vector<Valeur> copie = e;
  copie[index] = std::move(v);
  return tableau(std::move(copie));
}

Valeur Valeur::insere(std::size_t index, Valeur v) const {
  std::vector<Valeur> copie = elements();
  // Example: insere(9, v) on three elements appends at index 3.
  index = std::min(index, copie.size());
  copie.insert(copie.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
  return tableau(std::move(copie));
}

Valeur Valeur::retire(std::size_t index) const {
  const auto& e = elements();
  if (index >= e.size()) return *this;
  std::vector<Valeur> copie = e;
  copie.erase(copie.begin() + static_cast<std::ptrdiff_t>(index));
  return tableau(std::move(copie));
}

const Valeur* Valeur::trouver(std::string_view nom) const {
  if (type_ != Type::Objet) return nullptr;
  const BlocObjet* o = objetBloc();
  if (o && o->morceaux.empty()) return nullptr;
  // A single-block object reads morceau(0), and a BlocObjet with only one block skips the search.
  const Morceau& m = !o ? morceau(0) : *o->morceaux[o->morceaux.size() == 1 ? 0 : indexDuMorceau(*o, nom)];
  if (m.membres.size() <= 16) {
    // Small records: most names are rejected by their length alone.
    for (const Membre& membre : m.membres) {
      if (memesOctets(membre.first, nom)) return &membre.second;
    }
    return nullptr;
  }
  auto it = std::lower_bound(m.membres.begin(), m.membres.end(), nom, avant);
  if (it == m.membres.end() || it->first != nom) return nullptr;
  // The pointer points into the shared block and stays valid while some value holds that block.
  return &it->second;
}

const Valeur& Valeur::operator[](std::string_view nom) const {
  const Valeur* v = trouver(nom);
  return v ? *v : valeurNulle();
}

std::size_t Valeur::nombreDeMembres() const {
  if (type_ != Type::Objet) return 0;
  const BlocObjet* o = objetBloc();
  // A BlocObjet stores the total, so no block needs visiting; a single block counts its own
  // members.
  return o ? o->taille : morceau(0).membres.size();
}

std::vector<std::string> Valeur::noms() const {
  std::vector<std::string> n;
  n.reserve(nombreDeMembres());
  pourChaqueMembre([&](const std::string& nom, const Valeur&) { n.push_back(nom); });
  return n;
}

// The blocks of an object, each shared with the value they come from.
boost::container::small_vector<std::shared_ptr<const Morceau>, 4> Valeur::morceauxPartages() const {
  boost::container::small_vector<std::shared_ptr<const Morceau>, 4> out;
  // Copying the pointers adds references, so a result built from them shares every block it does
  // not replace.
  if (morceauSeul()) out.push_back(std::static_pointer_cast<const Morceau>(d_.bloc));
  else if (const BlocObjet* o = objetBloc()) out.assign(o->morceaux.begin(), o->morceaux.end());
  return out;
}

Valeur Valeur::depuisMorceaux(boost::container::small_vector<std::shared_ptr<const Morceau>, 4>&& morceaux,
                              std::size_t taille) {
  Valeur r;
  // One block always takes the single-block form, whatever its size; taille must be the true
  // member count, because nothing recounts it.
  if (morceaux.size() == 1) {
    r.fixerMorceauSeul(std::move(morceaux.front()));
    return r;
  }
  auto bloc = std::make_shared<BlocObjet>();
  bloc->taille = taille;
  bloc->morceaux.assign(std::make_move_iterator(morceaux.begin()), std::make_move_iterator(morceaux.end()));
  r.fixerBlocObjet(std::move(bloc));
  return r;
}

std::size_t Valeur::indexDuMorceauDe(std::string_view nom) const {
  const BlocObjet* o = objetBloc();
  return o ? indexDuMorceau(*o, nom) : 0;
}

Valeur Valeur::avec(std::string_view nom, Valeur v) const {
  // A non-object also lands here, since it has no members, so the result is a new one-member
  // object.
  if (nombreDeMembres() == 0) {
    std::vector<Membre> un;
    un.emplace_back(std::string(nom), std::move(v));
    return objet(std::move(un));
  }
  std::size_t i = indexDuMorceauDe(nom);
  const Morceau& m = morceau(i);
  auto it = std::lower_bound(m.membres.begin(), m.membres.end(), nom, avant);
  bool present = it != m.membres.end() && it->first == nom;
  // A text or number of the same type with equal text also counts as unchanged, so callers can
  // compare the result with memeValeur to skip empty steps.
  if (present && (it->second.memeValeur(v) || ((v.estTexte() || v.estNombre()) && v.type() == it->second.type() &&
                                               v.texte() == it->second.texte()))) {
    return *this;
  }
  auto nouveau = std::make_shared<Morceau>();
  nouveau->membres = m.membres;
  auto pos = nouveau->membres.begin() + (it - m.membres.begin());
  if (present) pos->second = std::move(v);
  else nouveau->membres.insert(pos, Membre(std::string(nom), std::move(v)));

  auto morceaux = morceauxPartages();
  // Example: inserting into a block of 64 gives 65 members; the first 32 stay and the other 33
  // move to a new block right after it, which keeps name order across blocks.
  if (nouveau->membres.size() > kTailleMorceau) {
    // Split a full block in two halves.
    auto second = std::make_shared<Morceau>();
    std::size_t moitie = nouveau->membres.size() / 2;
    second->membres.assign(std::make_move_iterator(nouveau->membres.begin() + static_cast<std::ptrdiff_t>(moitie)),
                           std::make_move_iterator(nouveau->membres.end()));
    nouveau->membres.resize(moitie);
    morceaux[i] = std::move(nouveau);
    morceaux.insert(morceaux.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(second));
  } else {
    morceaux[i] = std::move(nouveau);
  }
  // Every other block is an old one, so the new object shares those blocks and their cached text.
  return depuisMorceaux(std::move(morceaux), nombreDeMembres() + (present ? 0 : 1));
}

Valeur Valeur::sans(std::string_view nom) const {
  if (nombreDeMembres() == 0) return *this;
  std::size_t i = indexDuMorceauDe(nom);
  const Morceau& m = morceau(i);
  auto it = std::lower_bound(m.membres.begin(), m.membres.end(), nom, avant);
  if (it == m.membres.end() || it->first != nom) return *this;
  auto morceaux = morceauxPartages();
  // Dropping a block that would become empty keeps every block non-empty, which indexDuMorceau
  // relies on; a lone block may become empty, and it then writes as {}.
  if (m.membres.size() == 1 && morceaux.size() > 1) {
    morceaux.erase(morceaux.begin() + static_cast<std::ptrdiff_t>(i));
  } else {
    auto nouveau = std::make_shared<Morceau>();
    nouveau->membres = m.membres;
    nouveau->membres.erase(nouveau->membres.begin() + (it - m.membres.begin()));
    morceaux[i] = std::move(nouveau);
  }
  return depuisMorceaux(std::move(morceaux), nombreDeMembres() - 1);
}

bool Valeur::memeValeur(const Valeur& autre) const {
  if (type_ != autre.type_) return false;
  if (type_ == Type::Null) return true;
  if (type_ == Type::Booleen) return booleen_ == autre.booleen_;
  // Short texts have no block, so they compare by content. Long texts, arrays and objects count as
  // the same only when they share one block, so two equal arrays built apart differ here.
  if (court_ || autre.court_) return court_ == autre.court_ && texte() == autre.texte();
  return d_.bloc == autre.d_.bloc;
}

bool operator==(const Valeur& a, const Valeur& b) {
  if (a.memeValeur(b)) return true;
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Valeur::Type::Null: return true;
    case Valeur::Type::Booleen: return a.booleen_ == b.booleen_;
    case Valeur::Type::Nombre:
    case Valeur::Type::Texte: return a.texte() == b.texte();
    case Valeur::Type::Tableau: return a.elements() == b.elements();
    case Valeur::Type::Objet: {
      if (a.nombreDeMembres() != b.nombreDeMembres()) return false;
      if (a.nombreDeMembres() == 0) return true;
      const std::size_t na = a.nombreDeMorceaux(), nb = b.nombreDeMorceaux();
      std::size_t ia = 0, ib = 0, ja = 0, jb = 0;
      while (ia < na && ib < nb) {
        const Morceau& ma = a.morceau(ia);
        const Morceau& mb = b.morceau(ib);
        // Shared blocks are skipped only when both cursors stand at a block's start; otherwise
        // members are compared in pairs, in name order, across block boundaries.
        if (ja == 0 && jb == 0 && &ma == &mb) {  // shared block
          ++ia;
          ++ib;
          continue;
        }
        const Membre& x = ma.membres[ja];
        const Membre& y = mb.membres[jb];
        if (x.first != y.first || !(x.second == y.second)) return false;
        if (++ja == ma.membres.size()) ja = 0, ++ia;
        if (++jb == mb.membres.size()) jb = 0, ++ib;
      }
      return ia == na && ib == nb;
    }
  }
  return false;
}

void Valeur::ecrireJson(std::string& out) const {
  switch (type_) {
    case Type::Null: out += "null"; return;
    case Type::Booleen: out += booleen_ ? "true" : "false"; return;
    // A number is written as its stored JSON text, unchanged.
    case Type::Nombre: out += texte(); return;
    case Type::Texte: ecrireTexteJson(out, texte()); return;
    case Type::Tableau: {
      out.push_back('[');
      bool premier = true;
      for (const Valeur& e : elements()) {
        if (!premier) out.push_back(',');
        premier = false;
        e.ecrireJson(out);
      }
      out.push_back(']');
      return;
    }
    case Type::Objet: {
      out.push_back('{');
      bool premier = true;
      for (std::size_t i = 0, n = nombreDeMorceaux(); i < n; ++i) {
        if (!premier) out.push_back(',');
        premier = false;
        ecrireMorceau(out, morceau(i));
      }
      out.push_back('}');
      return;
    }
  }
}

std::string Valeur::enJson() const {
  std::string out;
  ecrireJson(out);
  return out;
}

std::string_view texteDe(const Valeur& objet, std::string_view nom) {
  const Valeur* v = objet.trouver(nom);
  // The view points into the member's storage, so it stays valid while a value holding that
  // object's block lives.
  return v && v->estTexte() ? std::string_view(v->texte()) : std::string_view();
}

}  // namespace ovrelia
