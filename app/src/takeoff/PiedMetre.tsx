// The legend under the grid and the name of the arithmetic engine.
import { useTranslation } from 'react-i18next';

const NOM_MOTEUR = 'Boost.Multiprecision · WebAssembly';

export function PiedMetre() {
  const { t } = useTranslation();
  return (
    <footer className="pied-metre">
      <span className="legende">
        <span className="pastille-legende genre-modifiable" /> {t('metre.legende.modifiable')}
        <span className="pastille-legende genre-calcule" /> {t('metre.legende.calcule')}
        <span className="pastille-legende genre-sans-objet" /> {t('metre.legende.sansObjet')}
        <span className="raccourcis" tabIndex={0} data-infobulle={t('metre.legende.raccourcisAide')}>
          ⌨ {t('metre.legende.raccourcis')}
        </span>
      </span>
      <span className="moteur">
        {t('metre.legende.moteur')} <span dir="ltr">{NOM_MOTEUR}</span>
      </span>
    </footer>
  );
}
