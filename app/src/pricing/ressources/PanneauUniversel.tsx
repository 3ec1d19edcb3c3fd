// Under the catalogue, the universal search: asked 300 ms after the last
// keystroke once the text has 2 characters, an older answer dropped for a
// newer text; "Ajouter" creates the resource from the item, attached.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { appliquerRessources, type Nature } from '../../engine/pricing';
import { formaterArgent } from '../../format';
import { ErreurService } from '../../synchro/service';
import type { ArticleBase } from '../../synchro/referentiel';
import { useRattachements } from './rattachements';

export const DELAI_RECHERCHE_MS = 300;

export function PanneauUniversel({
  texte,
  nature,
  bibliotheque,
  ajoutee,
}: {
  texte: string;
  nature: Nature | null;
  bibliotheque: { id: string; devise: string } | null;
  ajoutee: (ressourceId: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const { etat, magasin } = useRattachements();
  const [resultats, setResultats] = useState<ArticleBase[] | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const q = texte.trim();

  useEffect(() => {
    setResultats(null);
    setErreur(null);
    if (q.length < 2) return;
    let abandonnee = false;
    const minuteur = setTimeout(() => {
      magasin.referentiel.rechercher(q, nature).then(
        (r) => !abandonnee && setResultats(r),
        (e: unknown) => !abandonnee && setErreur(e instanceof ErreurService ? e.code : 'interne'),
      );
    }, DELAI_RECHERCHE_MS);
    return () => {
      clearTimeout(minuteur);
      abandonnee = true; // the answer to this text, if it comes, is dropped
    };
  }, [q, nature, magasin]);

  if (q.length < 2) return null;
  const dejaLa = new Set(etat.liste.map((r) => r.ressourceRefId));
  const ajouter = async (a: ArticleBase) => {
    const reference = a.reference && bibliotheque && a.reference.devise === bibliotheque.devise ? a.reference : null;
    const r = appliquerRessources(espace, {
      operation: 'ressourceDepuisReference',
      arguments: {
        item: {
          designation: a.designation,
          nature: a.nature,
          unite: a.unite,
          ...(reference ? { reference: { devise: reference.devise, mediane: reference.mediane } } : {}),
        },
        bibliotheque: bibliotheque?.id ?? null,
      },
    });
    if (!r.id) return;
    try {
      await magasin.referentiel.rattacher(r.id, a.ressourceRefId, '1');
    } catch (e) {
      setErreur(e instanceof ErreurService ? e.code : 'interne');
    }
    await magasin.recharger();
    ajoutee(r.id);
  };
  return (
    <section className="panneau-universel" aria-label={t('referentiel.universel.titre')}>
      <h3>{t('referentiel.universel.titre')}</h3>
      <p className="aide">{t('referentiel.universel.aide')}</p>
      {erreur ? (
        <p className="erreur" role="alert">
          {t(`referentiel.erreurs.${erreur}`, { defaultValue: t('referentiel.erreurs.interne') })}
        </p>
      ) : resultats === null ? (
        <p className="indication">{t('referentiel.universel.recherche')}</p>
      ) : resultats.length === 0 ? (
        <p className="indication">{t('referentiel.universel.rien')}</p>
      ) : (
        <ul>
          {resultats.map((a) => (
            <li key={a.ressourceRefId} data-ref={a.ressourceRefId}>
              <span dir="auto" className="designation-universel">
                {a.designation}
              </span>
              <span className="aide" dir="auto">
                {a.code} · {t(`ressources.natures.${a.nature}`)} · {a.unite}
              </span>
              <span>
                {a.reference && bibliotheque && a.reference.devise === bibliotheque.devise
                  ? t('referentiel.ref', { prix: formaterArgent(a.reference.mediane, a.reference.devise, i18n.language, 0) })
                  : t('referentiel.universel.sansPrix')}
              </span>
              {dejaLa.has(a.ressourceRefId) ? (
                <span className="etiquette">{t('referentiel.universel.deja')}</span>
              ) : (
                <button type="button" onClick={() => void ajouter(a)}>
                  {t('referentiel.universel.ajouter')}
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
