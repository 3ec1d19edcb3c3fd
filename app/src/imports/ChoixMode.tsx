// Whether the import adds to the take-off or replaces it.
import { useTranslation } from 'react-i18next';
import type { ModeImport } from '../engine/imports';

export function ChoixMode({ mode, changer }: { mode: ModeImport; changer: (m: ModeImport) => void }) {
  const { t } = useTranslation();
  return (
    <fieldset className="mode-import">
      <legend>{t('imports.modes.titre')}</legend>
      {(['ajouter', 'remplacer'] as const).map((m) => (
        <label key={m}>
          <input type="radio" name="mode-import" checked={mode === m} onChange={() => changer(m)} /> {t(`imports.modes.${m}`)}
        </label>
      ))}
    </fieldset>
  );
}
