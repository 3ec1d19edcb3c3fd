#pragma once
// The AI analysers: the bill driver's analyser contract spoken to Google Gemini
// and to any service with OpenAI's chat-completions protocol. Each request is
// tried up to `tentatives` times with growing waits; the failures are ErreurIA.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ia/erreur_ia.hpp"
#include "ia/transport.hpp"
#include "imports/analyse.hpp"

namespace ovrelia::service {

struct ParametresIA {
  std::string cle, modele;
  Recuperateur recuperateur;
  int tentatives = 3;
  std::int64_t delaiMs = 240000;
  // The wait after attempt k is premiereAttenteMs × 2^k (1 s, 2 s, 4 s by default).
  std::int64_t premiereAttenteMs = 1000;
  std::function<void(std::int64_t)> attendre;  // sleeps by default
};

class AnalyseurGemini : public Analyseur {
 public:
  AnalyseurGemini(ParametresIA p, std::string baseUrl, std::vector<std::string> secours = {});
  std::string description() const override { return "gemini/" + p_.modele; }
  ReponseAnalyseur analyser(const RequeteAnalyseur& requete) override;

 private:
  ReponseAnalyseur avecModele(const RequeteAnalyseur& requete, const std::string& modele);
  ParametresIA p_;
  std::string baseUrl_;
  std::vector<std::string> secours_;
};

class AnalyseurOpenAICompatible : public Analyseur {
 public:
  AnalyseurOpenAICompatible(ParametresIA p, const std::string& baseUrl);
  std::string description() const override { return "openai-compatible/" + p_.modele; }
  ReponseAnalyseur analyser(const RequeteAnalyseur& requete) override;
  const std::string& urlCompletions() const { return url_; }

 private:
  ParametresIA p_;
  std::string url_;
  bool hoteOpenAI_;
};

inline constexpr const char* kBaseGemini = "https://generativelanguage.googleapis.com";
inline constexpr const char* kBaseOpenAI = "https://api.openai.com/v1";

// The completions address of a base URL: trimmed, without trailing slashes,
// then "/chat/completions" unless it already ends so.
std::string urlCompletions(const std::string& baseUrl);

}  // namespace ovrelia::service
