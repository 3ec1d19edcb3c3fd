// pdf.js for the plan screen (its build for older web views, such as the desktop host's), with its
// worker bundled by Vite from the package (no code is ever loaded from elsewhere) and text evaluation off.
import { getDocument, GlobalWorkerOptions, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import urlWorker from 'pdfjs-dist/legacy/build/pdf.worker.min.mjs?url';

GlobalWorkerOptions.workerSrc = urlWorker;

/** Never more than 5 000 pixels on the page's larger side, never more than six times. */
export const PIXELS_MAX = 5000;

export function ouvrirPdf(octets: Uint8Array): Promise<PDFDocumentProxy> {
  return getDocument({ data: octets, isEvalSupported: false, enableXfa: false }).promise;
}

export interface PageRendue {
  image: HTMLCanvasElement;
  /** Pixels per page unit of the image. */
  echelleImage: number;
  largeur: number;
  hauteur: number;
  textes: string[];
}

export async function rendrePage(doc: PDFDocumentProxy, numero: number): Promise<PageRendue> {
  const page = await doc.getPage(numero);
  const base = page.getViewport({ scale: 1 });
  // A page of zero size cannot be shown or measured: the screen says the PDF could not be opened.
  if (!(base.width > 0 && base.height > 0)) throw new Error('page sans dimensions');
  const echelleImage = Math.min(6, PIXELS_MAX / Math.max(base.width, base.height, 1e-9));
  const vue = page.getViewport({ scale: echelleImage });
  const image = document.createElement('canvas');
  image.width = Math.max(1, Math.floor(vue.width));
  image.height = Math.max(1, Math.floor(vue.height));
  await page.render({ canvas: image, viewport: vue }).promise;
  const contenu = await page.getTextContent();
  const textes = contenu.items.map((i) => ('str' in i ? i.str : '')).filter((s) => s.trim() !== '');
  return { image, echelleImage, largeur: base.width, hauteur: base.height, textes };
}
