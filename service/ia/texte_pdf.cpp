#include "ia/texte_pdf.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ovrelia::service {
namespace {

struct Mot {
  double x, y, droite, hauteur;
  std::string texte;
};

struct LignePdf {
  double y;
  std::vector<Mot> mots;
};

std::string nettoyer(const std::string& t) {
  const auto d = t.find_first_not_of(" \t\r\n");
  if (d == std::string::npos) return {};
  return t.substr(d, t.find_last_not_of(" \t\r\n") - d + 1);
}

}  // namespace

std::string textePdf(std::string_view octets) {
  // poppler's complaints about a damaged file are not the service's log: the caller learns of it by the empty text.
  static const bool silence = (poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr), true);
  (void)silence;
  if (octets.empty() || octets.size() > static_cast<std::size_t>(INT32_MAX)) return {};
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(octets.data(), static_cast<int>(octets.size())));
  if (!doc || doc->is_locked()) return {};
  std::string resultat;
  for (int n = 0; n < doc->pages(); ++n) {
    std::unique_ptr<poppler::page> page(doc->create_page(n));
    if (!page) continue;
    std::vector<LignePdf> lignes;
    for (const poppler::text_box& boite : page->text_list()) {
      const poppler::byte_array u = boite.text().to_utf8();
      std::string texte = nettoyer(std::string(u.begin(), u.end()));
      if (texte.empty()) continue;
      const poppler::rectf r = boite.bbox();
      const Mot mot{r.x(), r.y(), r.x() + r.width(), r.height(), std::move(texte)};
      // A word joins the first line whose height is within 3.5 units of its own.
      auto l =
          std::find_if(lignes.begin(), lignes.end(), [&](const LignePdf& x) { return std::fabs(x.y - mot.y) < 3.5; });
      if (l == lignes.end()) lignes.push_back({mot.y, {mot}});
      else l->mots.push_back(mot);
    }
    if (lignes.empty()) continue;
    // poppler measures from the top of the page: the top line has the smallest y.
    std::stable_sort(lignes.begin(), lignes.end(), [](const LignePdf& a, const LignePdf& b) { return a.y < b.y; });
    std::string textePage;
    for (auto& l : lignes) {
      std::stable_sort(l.mots.begin(), l.mots.end(), [](const Mot& a, const Mot& b) { return a.x < b.x; });
      // poppler gives words: those a space apart make one text item again, as the page drew them.
      std::vector<Mot> items;
      for (Mot& m : l.mots) {
        if (!items.empty() && m.x - items.back().droite < 0.6 * std::max(m.hauteur, items.back().hauteur)) {
          items.back().texte += " " + m.texte;
          items.back().droite = m.droite;
        } else {
          items.push_back(std::move(m));
        }
      }
      if (!textePage.empty()) textePage += '\n';
      for (std::size_t i = 0; i < items.size(); ++i) textePage += (i ? " | " : "") + items[i].texte;
    }
    if (!resultat.empty()) resultat += "\n\n";
    resultat += "=== PAGE " + std::to_string(n + 1) + " ===\n" + textePage;
  }
  return resultat;
}

}  // namespace ovrelia::service
