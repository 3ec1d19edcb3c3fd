// STEP physical files (ISO 10303-21), the form of IFC models. One pass checks
// every instance and records where it lies; an instance's values are read
// only when asked, so a large model costs its text plus a few bytes per
// instance, and nesting is bounded so that no input can exhaust the stack.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ovrelia {

// A malformed STEP file; the French message says where.
class ErreurStep : public std::runtime_error {
 public:
  explicit ErreurStep(const std::string& message) : std::runtime_error(message) {}
};

struct ValeurStep {
  enum class Sorte : std::uint8_t { Vide, Derive, Ref, Texte, Enum, Liste, Nombre, Type };
  Sorte sorte = Sorte::Vide;
  std::string v;                  // decoded text, enum name, number text, or the name of a typed value
  std::uint64_t ref = 0;          // Ref
  std::vector<ValeurStep> liste;  // Liste; Type: its one value
};

struct InstanceStep {
  std::uint64_t id = 0;
  std::string_view type;  // upper case
  std::vector<ValeurStep> attributs;
};

// Lists nested deeper than this are refused.
constexpr int kProfondeurStepMax = 64;

// Decodes the escapes of a STEP string ('' already included): \X2\…\X0\,
// \X4\…\X0\, \X\hh, \S\c and \\, into UTF-8.
std::string decoderTexteStep(std::string_view brut);

class FichierStep {
 public:
  // Throws ErreurStep.
  static FichierStep lire(std::string texte);

  const std::string& schema() const { return schema_; }
  std::size_t nombreInstances() const { return emplacements_.size(); }
  bool existe(std::uint64_t id) const { return emplacement(id) != nullptr; }
  // Upper-case entity name; empty when there is no such instance.
  std::string_view typeDe(std::uint64_t id) const;
  std::optional<InstanceStep> instance(std::uint64_t id) const;
  // Instance numbers of one entity type, in file order.
  const std::vector<std::uint64_t>& deType(std::string_view type) const;

 private:
  struct Emplacement {
    std::uint64_t id;
    std::uint32_t type;
    std::uint32_t longueur;
    std::size_t debut;  // the opening parenthesis of the attributes
  };
  const Emplacement* emplacement(std::uint64_t id) const;

  std::string texte_;
  std::string schema_;
  std::vector<Emplacement> emplacements_;  // sorted by id
  std::vector<std::string> types_;
  std::unordered_map<std::string, std::vector<std::uint64_t>> parType_;
};

}  // namespace ovrelia
