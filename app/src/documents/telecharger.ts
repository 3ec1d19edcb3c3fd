// Hands bytes to the browser as a file download.
export function telechargerFichier(nom: string, type: string, octets: Uint8Array): void {
  const url = URL.createObjectURL(new Blob([octets as BlobPart], { type }));
  const lien = document.createElement('a');
  lien.href = url;
  lien.download = nom;
  document.body.appendChild(lien);
  lien.click();
  lien.remove();
  // The download has started from the link; the address can go once it is read.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
