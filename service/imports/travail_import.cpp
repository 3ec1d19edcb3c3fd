/*
 * Turns an uploaded file into the job's result text. analyser detects the format: a PDF goes whole
 * to the analyser, while a grid document is read and analysed in blocks of tailleBloc lines with
 * progress reports. The analysis is then assembled into the proposal, and both are written as one
 * JSON object. analyserFichier wraps this so that every std::exception leaves as EchecImport
 * carrying a job error code.
 */
#include "imports/travail_import.hpp"

#include "core/messages.hpp"
#include "ia/erreur_ia.hpp"
#include "imports/assemblage.hpp"
#include "imports/format.hpp"

namespace ovrelia::service {
namespace {

std::string analyser(std::string_view octets, Analyseur& analyseur, std::size_t tailleBloc,
                     const std::function<void(std::size_t, std::size_t)>& avancement) {
  const FormatFichier format = detecterFormat(octets);
  // xls and unknown files are rejected before any AI call.
  if (format == FormatFichier::Xls) throw EchecImport("format_xls", "xls");
  if (format == FormatFichier::Inconnu) throw EchecImport("format_inconnu", "inconnu");
  DocumentLu document;
  Analyse analyse;
  if (format == FormatFichier::Pdf) {
    // One piece of work: the whole file goes to the model twice.
    if (avancement) avancement(0, 1);
    document.format = FormatFichier::Pdf;
    analyse = analyserPdf(octets, analyseur);
    if (avancement) avancement(1, 1);
  } else {
    document = lireDocument(octets);
    // For a grid, the callback goes to analyserGrille with the block size. The read document is
    // kept because assembler needs it.
    analyse = analyserGrille(document, analyseur, {tailleBloc, avancement});
  }
  const Proposition proposition = assembler(document, analyse);
  return "{\"resultat\":" + propositionEnValeur(proposition).enJson() +
         ",\"analyse\":" + analyseEnValeur(analyse).enJson() + "}";
}

}  // namespace

std::string analyserFichier(std::string_view octets, Analyseur& analyseur, std::size_t tailleBloc,
                            const std::function<void(std::size_t, std::size_t)>& avancement) {
  try {
    return analyser(octets, analyseur, tailleBloc, avancement);
  } catch (const EchecImport&) {
    throw;
  } catch (const ErreurIA& e) {
    throw EchecImport(std::string("ia_") + nomNature(e.nature), e.what());
  } catch (const ReponseTronquee& e) {
    // Still cut after the driver's halvings.
    throw EchecImport("ia_tronquee", e.what());
  } catch (const DonneeInvalide& e) {
    const std::string& code = e.detail().code;
    // Only these two detail codes become format_inconnu; any other DonneeInvalide becomes interne.
    if (code == "import.formatNonPrisEnCharge" || code == "import.fichierIllisible")
      throw EchecImport("format_inconnu", e.what());
    throw EchecImport("interne", e.what());
  } catch (const std::exception& e) {
    throw EchecImport("interne", e.what());
  }
}

}  // namespace ovrelia::service
