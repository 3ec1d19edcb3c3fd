// SQLite's write-ahead log stays bounded however long writes keep coming, and
// loses nothing on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "store/sqlite.hpp"

namespace ovrelia::service {
namespace {

namespace fs = std::filesystem;

constexpr int pagesPlafond = 256;                  // 1 MiB: small, so that a few MiB of writes cross it often
constexpr std::size_t octetsParLigne = 64 * 1024;  // ~17 pages per write
// What the log may hold at most: the bound, plus the transaction that crossed it.
constexpr std::uintmax_t octetsPermis = (pagesPlafond + 32) * (4096 + 24) + 32;

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = fs::temp_directory_path() / ("ovrelia-journal-" + std::to_string(getpid()));
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
    chemin_ = (dossier_ / "base.db").string();
    ecrivain_ = std::make_shared<std::mutex>();
    ReglagesJournal r;
    r.pagesPlafond = pagesPlafond;
    r.attenteLecteurs = std::chrono::milliseconds(5);
    // No background thread: the bound must hold on the writers' side alone.
    ecrit_ = ouvrirSqlite(chemin_, ecrivain_, r);
    ecrit_->executer("CREATE TABLE t(n INTEGER PRIMARY KEY, x TEXT NOT NULL)");
  }
  void TearDown() override {
    ecrit_.reset();
    fs::remove_all(dossier_);
  }

  void ecrire(int n) {
    Transaction tx(*ecrit_, true);
    ecrit_->executer("INSERT INTO t(n, x) VALUES ($1, $2)",
                     {std::int64_t{n}, std::string(octetsParLigne, 'a' + n % 26)});
    tx.valider();
  }
  std::uintmax_t tailleJournal() const { return fs::file_size(chemin_ + "-wal"); }
  std::int64_t lignesCompletes(Connexion& c) {
    return c.executer("SELECT count(*) FROM t WHERE length(x) = $1", {std::int64_t{octetsParLigne}})
        .lignes.at(0)
        .entier(0);
  }

  fs::path dossier_;
  std::string chemin_;
  std::shared_ptr<std::mutex> ecrivain_;
  std::unique_ptr<Connexion> ecrit_;
};

TEST_F(Journal, ResteBorneSousUnFluxContinuDEcritures) {
  // ~13 MiB written, the log bound crossed a dozen times.
  for (int n = 1; n <= 200; ++n) {
    ecrire(n);
    ASSERT_LE(tailleJournal(), octetsPermis) << "après l'écriture " << n;
  }
  auto lecteur = ouvrirSqlite(chemin_, ecrivain_);
  EXPECT_EQ(lignesCompletes(*lecteur), 200);
}

TEST_F(Journal, UnLecteurLentRetardeLeRedemarrageSansBloquerNiPerdre) {
  auto lecteur = ouvrirSqlite(chemin_, ecrivain_);
  ecrire(0);
  lecteur->debuter(false);
  EXPECT_EQ(lignesCompletes(*lecteur), 1);  // its snapshot pins the log from here on

  for (int n = 1; n <= 40; ++n) ecrire(n);
  EXPECT_GT(tailleJournal(), octetsPermis);  // the log cannot start over under that reader
  EXPECT_EQ(lignesCompletes(*lecteur), 1);
  lecteur->valider();

  // Once it is gone, the log restarts and its file is cut back to the bound.
  for (int n = 41; n <= 80; ++n) ecrire(n);
  EXPECT_LE(tailleJournal(), octetsPermis);
  EXPECT_EQ(lignesCompletes(*lecteur), 81);
}

}  // namespace
}  // namespace ovrelia::service
