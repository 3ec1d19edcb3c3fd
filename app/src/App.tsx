// A first page that loads the engine and lets a user try the calculation
// core; the application shell replaces it.
import { useEffect, useState } from 'react';
import { CalcError, chargerMoteur, type Moteur } from './engine/moteur';

function Essai({ moteur }: { moteur: Moteur }) {
  const [formule, setFormule] = useState('=2*(3,50+4,20)*2,80');
  let resultat: { valeur?: string; erreur?: string };
  try {
    resultat = { valeur: moteur.evaluerFormule(formule) };
  } catch (e) {
    resultat = { erreur: e instanceof CalcError ? e.message : String(e) };
  }
  const enLettres =
    resultat.valeur !== undefined && /^\d+(\.\d+)?$/.test(resultat.valeur)
      ? moteur.montantEnLettres(moteur.arrondirDecimales(resultat.valeur, 0), 'XOF', 0, 'fr')
      : null;
  return (
    <section className="essai">
      <label htmlFor="formule">Formule</label>
      <input id="formule" value={formule} onChange={(e) => setFormule(e.target.value)} spellCheck={false} />
      {resultat.erreur !== undefined ? (
        <p className="erreur" role="alert" data-testid="erreur">{resultat.erreur}</p>
      ) : (
        <p className="valeur" data-testid="valeur">{resultat.valeur}</p>
      )}
      {enLettres && <p className="lettres" data-testid="lettres">{enLettres}</p>}
    </section>
  );
}

export function App() {
  const [moteur, setMoteur] = useState<Moteur | null>(null);
  const [echec, setEchec] = useState<string | null>(null);
  useEffect(() => {
    chargerMoteur().then(setMoteur, (e: unknown) => setEchec(String(e)));
  }, []);
  return (
    <main>
      <h1>OVRELIA</h1>
      {echec && <p className="erreur" role="alert">{echec}</p>}
      {!moteur && !echec && <p>Chargement du moteur…</p>}
      {moteur && <Essai moteur={moteur} />}
    </main>
  );
}
