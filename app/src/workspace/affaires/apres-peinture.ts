// The list's figures (the DQE totals of every study in progress) are computed
// once its rows are on screen: with many large affaires they take a few
// hundred milliseconds, which the first screen does not wait for.
import { useEffect, useState } from 'react';

export function useApresPremierePeinture(): boolean {
  const [pret, setPret] = useState(false);
  useEffect(() => {
    let minuteur: ReturnType<typeof setTimeout> | undefined;
    const image = requestAnimationFrame(() => {
      minuteur = setTimeout(() => setPret(true), 0);
    });
    return () => {
      cancelAnimationFrame(image);
      clearTimeout(minuteur);
    };
  }, []);
  useEffect(() => {
    if (pret) performance.mark?.('ovrelia:liste-chiffree');
  }, [pret]);
  return pret;
}
