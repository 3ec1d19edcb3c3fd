// Immutable JSON values with structural sharing.
//
// Every workspace document is a Valeur. A change builds a new value that
// shares every untouched part with the old one, so an undo step is one
// reference and "nothing changed" is a pointer comparison. Objects keep their
// members sorted by name in small shared blocks: an update copies one block
// and the block index, never the whole object. Numbers keep their JSON text,
// so nothing passes through binary floating point. Serialised text is cached
// per block, so writing a large document again after a small edit only
// re-serialises what changed.
#pragma once

#include "core/messages.hpp"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovrelia {

class ErreurJson : public std::runtime_error, public AvecCode {
 public:
  ErreurJson(std::size_t position, const std::string& detail)
      : ErreurJson({{"position", std::to_string(position)}, {"detail", detail}}) {}

 private:
  explicit ErreurJson(const Parametres& p)
      : std::runtime_error(formuler("json.invalide", p)), AvecCode({"json.invalide", p}) {}
};

class Valeur;
using Membre = std::pair<std::string, Valeur>;

namespace detail {
struct BlocTableau;
struct BlocObjet;
struct Morceau;
}  // namespace detail

class Valeur {
 public:
  enum class Type : std::uint8_t { Null, Booleen, Nombre, Texte, Tableau, Objet };

  Valeur() { new (&d_.bloc) std::shared_ptr<const void>(); }  // null
  Valeur(const Valeur& autre);
  Valeur(Valeur&& autre) noexcept;
  Valeur& operator=(const Valeur& autre);
  Valeur& operator=(Valeur&& autre) noexcept;
  ~Valeur() { liberer(); }
  Valeur(bool b);                    // NOLINT: JSON literals convert implicitly
  Valeur(const char* texte);         // NOLINT
  Valeur(const std::string& texte);  // NOLINT
  Valeur(std::string_view texte);    // NOLINT
  static Valeur nombre(const std::string& texteJson);
  static Valeur entier(long long n);
  static Valeur tableau(std::vector<Valeur> elements = {});
  static Valeur objet(std::vector<Membre> membres = {});  // a repeated name keeps its last value

  Type type() const { return type_; }
  bool estNull() const { return type_ == Type::Null; }
  bool estBooleen() const { return type_ == Type::Booleen; }
  bool estNombre() const { return type_ == Type::Nombre; }
  bool estTexte() const { return type_ == Type::Texte; }
  bool estTableau() const { return type_ == Type::Tableau; }
  bool estObjet() const { return type_ == Type::Objet; }

  bool booleen() const { return type_ == Type::Booleen && booleen_; }
  // The text of a string, or the JSON text of a number; empty otherwise.
  // Valid while this value (or a copy sharing its block) lives: a short text
  // is held inside the value itself.
  std::string_view texte() const {
    if (type_ != Type::Texte && type_ != Type::Nombre) return {};
    if (court_) return std::string_view(d_.court, longueur_);
    // A longer text: its length, then its bytes, in the block itself.
    const char* bloc = static_cast<const char*>(d_.bloc.get());
    std::size_t taille;
    std::memcpy(&taille, bloc, sizeof taille);
    return std::string_view(bloc + sizeof taille, taille);
  }

  // Arrays (an empty list for any other type).
  const std::vector<Valeur>& elements() const;
  Valeur avecElement(std::size_t index, Valeur v) const;  // replaces
  Valeur insere(std::size_t index, Valeur v) const;       // index clamped to the size
  Valeur retire(std::size_t index) const;
  Valeur ajoute(Valeur v) const { return insere(elements().size(), std::move(v)); }

  // Objects (nothing found and no members for any other type).
  const Valeur* trouver(std::string_view nom) const;
  const Valeur& operator[](std::string_view nom) const;  // null when absent
  bool contient(std::string_view nom) const { return trouver(nom) != nullptr; }
  std::size_t nombreDeMembres() const;
  // A copy with the member set; the very same value when it already held an identical one.
  Valeur avec(std::string_view nom, Valeur v) const;
  Valeur sans(std::string_view nom) const;
  // Calls f(name, value) for every member in name order.
  template <class F>
  void pourChaqueMembre(F&& f) const;
  std::vector<std::string> noms() const;

  // Same value by identity: what stores use to skip empty steps.
  bool memeValeur(const Valeur& autre) const;
  // For two objects: how many of this one's members lie in blocks `autre`
  // holds too. An object edited keeps most of its blocks; one read again from
  // its text shares none. Counted without reading a member.
  std::size_t membresPartages(const Valeur& autre) const;
  // Same content, compared deeply (shared parts are skipped by identity).
  friend bool operator==(const Valeur& a, const Valeur& b);

  // JSON text: members in name order, no white space.
  std::string enJson() const;
  void ecrireJson(std::string& sortie) const;
  // Throws ErreurJson on text that is not JSON.
  static Valeur depuisJson(std::string_view texte);

 private:
  // An object's blocks: one held directly (a record, up to kTailleMorceau
  // members), or several behind a BlocObjet (a large map) so that a change
  // copies one of them only.
  bool morceauSeul() const { return type_ == Type::Objet && booleen_; }
  const detail::BlocObjet* objetBloc() const;  // null for a single block
  std::size_t nombreDeMorceaux() const;
  const detail::Morceau& morceau(std::size_t i) const;
  void fixerMembresTries(std::vector<Membre>&& tries);
  void fixerMorceauSeul(std::shared_ptr<const detail::Morceau> m);
  void fixerBlocObjet(std::shared_ptr<const detail::BlocObjet> bloc);
  std::size_t indexDuMorceauDe(std::string_view nom) const;
  boost::container::small_vector<std::shared_ptr<const detail::Morceau>, 4> morceauxPartages() const;
  static Valeur depuisMorceaux(boost::container::small_vector<std::shared_ptr<const detail::Morceau>, 4>&& morceaux,
                               std::size_t taille);
  const detail::BlocTableau* tableauBloc() const;
  void texteDepuis(Type type, std::string_view texte);
  void fixerBloc(std::shared_ptr<const void> bloc);
  void liberer() {
    if (!court_) d_.bloc.~shared_ptr();
  }
  void copierDepuis(const Valeur& autre);

  // Texts this short live inside the value: most fields of a take-off (types,
  // units, dimensions, numbers) then need no block of their own, which saves
  // an allocation when a document is read, a free when it is dropped, and a
  // pointer to follow each time the field is read.
  static constexpr std::size_t kTexteCourt = sizeof(void*) == 4 ? 12 : 16;

  Type type_ = Type::Null;
  bool booleen_ = false;  // a boolean's value; for an object, whether d_.bloc is its single Morceau
  bool court_ = false;    // a text held in d_.court; otherwise d_.bloc is the live member
  std::uint8_t longueur_ = 0;
  union Donnees {
    Donnees() {}
    ~Donnees() {}
    std::shared_ptr<const void> bloc;  // a text's bytes (after its length), BlocTableau, Morceau or BlocObjet
    char court[kTexteCourt];
  } d_;
};

namespace detail {

struct Morceau;

struct BlocTableau {
  std::vector<Valeur> elements;
};

// Members sorted by name, split in blocks of at most kTailleMorceau members.
// A record (a few members, one block) is read through as few pointers as
// possible: the value points at its block, whose first members are held
// inline, which matters when a computation walks thousands of records not in
// cache.
struct BlocObjet {
  boost::container::small_vector<std::shared_ptr<const Morceau>, 1> morceaux;
  std::size_t taille = 0;
};

struct Morceau {
  boost::container::small_vector<Membre, 16> membres;
  mutable std::string json;  // cached "name":value,... text, for small blocks
  mutable bool jsonCalcule = false;
};

}  // namespace detail

inline const detail::Morceau& Valeur::morceau(std::size_t i) const {
  if (booleen_) return *static_cast<const detail::Morceau*>(d_.bloc.get());
  return *static_cast<const detail::BlocObjet*>(d_.bloc.get())->morceaux[i];
}

template <class F>
void Valeur::pourChaqueMembre(F&& f) const {
  const std::size_t n = nombreDeMorceaux();
  for (std::size_t i = 0; i < n; ++i) {
    for (const Membre& membre : morceau(i).membres) f(membre.first, membre.second);
  }
}

// Equality of two texts compared eight bytes at a time, inline: record field
// names are short, and a call to memcmp for each one costs more than the
// comparison itself in WebAssembly.
inline bool memesOctets(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Appends `texte` as a JSON string.
void ecrireTexteJson(std::string& sortie, std::string_view texte);
// The text of a JSON string (the whole of `json`), decoded; throws ErreurJson otherwise.
std::string lireTexteJson(std::string_view json);

// Reading helpers for records.
std::string_view texteDe(const Valeur& objet, std::string_view nom);  // "" when absent or not text

}  // namespace ovrelia
