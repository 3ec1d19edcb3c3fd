#pragma once
// Small PDF files for the tests: pages of text lines (cells placed by x), or a
// page without any text, as a scan would be.
#include <string>
#include <utility>
#include <vector>

namespace ovrelia::essais {

struct CellulePdf {
  double x;
  std::string texte;  // ASCII
};
using LignePdf = std::vector<CellulePdf>;

inline std::string pdfDeLignes(const std::vector<LignePdf>& lignes) {
  std::string flux;
  double y = 800;
  for (const LignePdf& l : lignes) {
    for (const CellulePdf& c : l) {
      std::string t;
      for (char ch : c.texte) {
        if (ch == '(' || ch == ')' || ch == '\\') t += '\\';
        t += ch;
      }
      flux += "BT /F1 10 Tf " + std::to_string(static_cast<int>(c.x)) + " " + std::to_string(static_cast<int>(y)) +
              " Td (" + t + ") Tj ET\n";
    }
    y -= 16;
  }
  std::vector<std::string> objets = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(flux.size()) + " >>\nstream\n" + flux + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < objets.size(); ++i) {
    positions.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objets[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t p : positions) {
    char ligne[32];
    std::snprintf(ligne, sizeof ligne, "%010zu 00000 n \n", p);
    pdf += ligne;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A page with a drawn rectangle and no text.
inline std::string pdfScanne() {
  std::string pdf = pdfDeLignes({});
  return pdf;
}

}  // namespace ovrelia::essais
