// Small helpers shared by the pricing rules: reading stored decimal texts
// (which may be empty, readable or unreadable), and editing records so that
// an edit that changes nothing keeps the very same value.
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

// The text of a stored number: a JSON string as it stands, a JSON number by
// its text, anything else as empty.
std::string_view texteNombre(const Valeur& v);

// A stored decimal read like a typed number: empty gives none, an unreadable
// text sets `invalide` and gives none.
std::optional<Decimal> lireDecimal(std::string_view texte, bool& invalide);
// The same when an unreadable text simply counts as missing.
std::optional<Decimal> lireDecimalOuRien(std::string_view texte);

// `objet` with `nom` set to `v`; the same value when it already holds an equal one.
Valeur avecSiDifferent(const Valeur& objet, std::string_view nom, const Valeur& v);
// `objet` with every member of `champs` laid over it, except the names in `exclus`.
Valeur fusionnerChamps(const Valeur& objet, const Valeur& champs,
                       std::initializer_list<std::string_view> exclus = {"id"});

// Position of `id` in an array of id texts, or npos.
std::size_t indexDansListe(const Valeur& liste, std::string_view id);
// An array of ids with `id` removed (the same value when absent).
Valeur retirerDeListe(const Valeur& liste, std::string_view id);

// Text with accents removed (base letters of the Latin letters in use),
// combining marks U+0300 to U+036F dropped, lower case.
std::string sansAccents(std::string_view texte);
// Designation key: sansAccents, white-space runs made one blank, trimmed.
std::string designationNormalisee(std::string_view texte);

// Milliseconds since 1970 of an ISO-8601 UTC timestamp (date alone allowed); none when unreadable.
std::optional<long long> millisecondesIso(std::string_view horodatage);
// The calendar date `jours` days after the date YYYY-MM-DD; none when unreadable.
std::optional<std::string> dateApres(std::string_view date, int jours);

// A typed percent: trimmed, comma read as a point, an optional "+" or "-",
// digits and an optional decimal part. None for anything else (a sign alone included).
std::optional<Decimal> pourcentSigne(std::string_view texte);

}  // namespace ovrelia
