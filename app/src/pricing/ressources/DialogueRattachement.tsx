// "Rattacher au catalogue de base": the candidates for a resource (its
// designation, or a typed search), a factor between the two units, attach or
// detach; the attachments are reloaded after either.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { LigneCatalogue } from '../../engine/pricing';
import { ErreurService } from '../../synchro/service';
import { facteurValide, type ArticleBase } from '../../synchro/referentiel';
import { useRattachements } from './rattachements';

export function DialogueRattachement({ ressource, fermer }: { ressource: LigneCatalogue; fermer: () => void }) {
  const { t } = useTranslation();
  const { etat, magasin } = useRattachements();
  const actuel = etat.parRessource.get(ressource.id);
  const [texte, setTexte] = useState('');
  const [candidats, setCandidats] = useState<ArticleBase[] | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [choisi, setChoisi] = useState<ArticleBase | null>(null);
  const [facteur, setFacteur] = useState('');

  const chercher = (q: string) => {
    setCandidats(null);
    setErreur(null);
    magasin.referentiel
      .candidats(ressource.id, q)
      .then(setCandidats, (e: unknown) => setErreur(e instanceof ErreurService ? e.code : 'interne'));
  };
  useEffect(() => chercher(''), []); // eslint-disable-line react-hooks/exhaustive-deps

  const rattacher = async () => {
    if (!choisi) return;
    try {
      await magasin.referentiel.rattacher(ressource.id, choisi.ressourceRefId, facteur);
    } catch (e) {
      setErreur(e instanceof ErreurService ? e.code : 'interne');
      return;
    }
    await magasin.recharger();
    fermer();
  };
  const detacher = async () => {
    await magasin.referentiel.detacher(ressource.id).catch(() => undefined);
    await magasin.recharger();
    fermer();
  };
  const message = (code: string) => t(`referentiel.erreurs.${code}`, { defaultValue: t('referentiel.erreurs.interne') });
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        className="dialogue dialogue-rattachement"
        role="dialog"
        aria-modal="true"
        aria-label={t('referentiel.dialogue.titre')}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>{t('referentiel.dialogue.titre')}</h2>
        <p className="aide" dir="auto">
          {[ressource.code, ressource.designation, ressource.unite || '—'].join(' · ')}
        </p>
        {actuel && <p>{t('referentiel.dialogue.rattacheeA', { designation: actuel.designation, code: actuel.code })}</p>}
        <form
          className="recherche-rattachement"
          onSubmit={(e) => {
            e.preventDefault();
            chercher(texte);
          }}
        >
          <input
            aria-label={t('referentiel.dialogue.chercher')}
            placeholder={t('referentiel.dialogue.chercher')}
            value={texte}
            onChange={(e) => setTexte(e.target.value)}
          />
          <button type="submit">{t('referentiel.dialogue.bouton')}</button>
        </form>
        {erreur ? (
          <p className="erreur" role="alert">
            {message(erreur)}
          </p>
        ) : candidats === null ? (
          <p className="indication">{t('referentiel.dialogue.attente')}</p>
        ) : candidats.length === 0 ? (
          <p className="indication">{t('referentiel.dialogue.aucune')}</p>
        ) : (
          <ul className="candidats" role="listbox" aria-label={t('referentiel.dialogue.titre')}>
            {candidats.map((c) => (
              <li
                key={c.ressourceRefId}
                role="option"
                aria-selected={choisi?.ressourceRefId === c.ressourceRefId}
                data-ref={c.ressourceRefId}
                onClick={() => {
                  setChoisi(c);
                  setFacteur(c.facteur ?? '');
                }}
              >
                <span dir="auto">{c.designation}</span>{' '}
                <span className="aide">
                  {c.code} · {c.unite}
                </span>{' '}
                <span className="aide">{t('referentiel.dialogue.proximite', { score: `${Math.round((c.score ?? 0) * 100)} %` })}</span>
              </li>
            ))}
          </ul>
        )}
        {choisi && (
          <label className="facteur-rattachement">
            <span dir="auto">{t('referentiel.dialogue.egal', { unite: ressource.unite || '—' })}</span>
            <input
              dir="ltr"
              inputMode="decimal"
              size={10}
              value={facteur}
              onChange={(e) => setFacteur(e.target.value.replace(/,/g, '.'))}
            />
            <span dir="auto">{choisi.unite}</span>
            <span className="aide">
              {choisi.facteur
                ? t('referentiel.dialogue.propose')
                : t('referentiel.dialogue.differentes', { uniteRef: choisi.unite, unite: ressource.unite || '—' })}
            </span>
          </label>
        )}
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('referentiel.dialogue.fermer')}
          </button>
          {actuel && (
            <button type="button" onClick={() => void detacher()}>
              {t('referentiel.dialogue.detacher')}
            </button>
          )}
          <button type="button" className="bouton-principal" disabled={!choisi || !facteurValide(facteur)} onClick={() => void rattacher()}>
            {t('referentiel.dialogue.rattacher')}
          </button>
        </div>
      </div>
    </div>
  );
}
