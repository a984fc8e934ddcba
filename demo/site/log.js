// @ts-check
// Logging: the page writes records at each level and shows every routed log line as it comes
// back through the log listener (its own records and the native side's).
(() => {
  const levels = /** @type {const} */ (['trace', 'debug', 'info', 'warn', 'error']);
  const view = document.getElementById('log-view');
  /** @type {Set<(message: string) => void>} */
  const watchers = new Set();

  /** @param {Native.LogRecord} record */
  function append(record) {
    const line = document.createElement('li');
    line.className = `level-${record.level}`;
    line.textContent = record.message;
    view?.prepend(line);
    while (view && view.children.length > 200) view.lastElementChild?.remove();
    for (const watcher of watchers) watcher(record.message);
  }

  window.__NATIVE__?.log.attachLogger(append).then(
    () => show('log-state', 'listening'),
    (error) => show('log-state', `refused: ${error}`));

  let written = 0;
  /** @param {(typeof levels)[number]} level */
  const write = (level) => {
    written += 1;
    const message = `tour record ${written} at ${level}`;
    return tourCall('log', `log.${level}('${message}')`, (api) => api.log[level](message));
  };

  // Writes one record and resolves to the line the listener received for it, if it comes back
  // within five seconds.
  const roundTrip = async () => {
    /** @type {(message: string) => void} */
    let watcher = () => {};
    const marker = `tour record ${written + 1} at info`;
    const back = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the record did not come back within 5 s')), 5000);
      watcher = (message) => {
        if (!message.includes(marker)) return;
        clearTimeout(timer);
        resolve(message);
      };
      watchers.add(watcher);
    });
    back.catch(() => {}); // awaited below unless the write itself is refused
    const outcome = await write('info');
    try {
      return 'ok' in outcome ? { ok: await back } : outcome;
    } catch (error) {
      return { error: String(error) };
    } finally {
      watchers.delete(watcher);
    }
  };

  for (const level of levels) onClick(`log-${level}`, () => write(level));
  tourStep('log', roundTrip, true);
})();
