// @ts-check
// Opening links: the system opens http(s), mailto and tel links for the page; anything else,
// such as a local file, is refused.
(() => {
  /** @param {string} target */
  const open = (target) => tourCall('links', `shell.open('${target}')`, (api) => api.shell.open(target));
  const admitted = 'https://example.org/';
  const refused = 'file:///etc/hostname';
  onClick('open-https', () => open(admitted));
  onClick('open-mailto', () => open('mailto:hello@example.org'));
  onClick('open-file', () => open(refused));
  // Opening the admitted link starts the user's browser: only on a click, or in the self-check.
  tourStep('open-admitted', () => open(admitted), false);
  tourStep('open-refused', () => open(refused), true);
})();
