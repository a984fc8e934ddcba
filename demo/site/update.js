// @ts-check
// The update flow, driven from the page as the platform's web app drives it: check the update
// endpoint, download the offered package with a progress bar (the native side verifies its
// signature), then install it over the running bundle and relaunch into the new version.
(function () {
  /**
   * @param {string} id
   * @returns {any} the element, which index.html always has
   */
  const element = (id) => document.getElementById(id);
  /** @param {string} text */
  const status = (text) => {
    element('update-status').textContent = text;
  };
  const api = window.__NATIVE__;
  /** @type {Native.Update | null} */
  let update = null;

  /** @param {number} bytes */
  function megabytes(bytes) {
    return `${(bytes / 1e6).toFixed(1)} MB`;
  }

  // Feeds the progress bar from the download's Started, Progress and Finished messages. Without
  // a length the bar stays indeterminate (no value) until the download finishes. The messages
  // travel apart from the command's answer and may arrive after it: `onFinished` decides what the
  // last one still says.
  /**
   * @param {() => void} onFinished
   * @returns {(message: Native.DownloadEvent) => void}
   */
  function progressHandler(onFinished) {
    const bar = element('download-progress');
    const amount = element('download-amount');
    /** @type {number | null} */
    let total = null;
    let received = 0;
    return (message) => {
      if (message.event === 'Started') {
        total = message.data.contentLength;
        if (total) bar.max = total;
        else bar.removeAttribute('value');
      } else if (message.event === 'Progress') {
        received += message.data.chunkLength;
        if (total) bar.value = received;
        amount.textContent = total
          ? `${megabytes(received)} of ${megabytes(total)}`
          : megabytes(received);
      } else if (message.event === 'Finished') {
        bar.max = 1;
        bar.value = 1;
        onFinished();
      }
    };
  }

  /** @param {Native.Update} offer */
  function showOffer(offer) {
    element('offer-version').textContent = offer.version;
    element('offer-date').textContent = offer.date ?? '(not given)';
    element('offer-notes').textContent = offer.body ?? '(none)';
    element('update-offer').hidden = false;
  }

  /**
   * Runs one page API call through the section's transcript and throws its refusal.
   * @template T
   * @param {string} code
   * @param {(api: Native.Api) => Promise<T>} call
   * @param {(answer: T) => unknown} [summary]
   * @returns {Promise<T>}
   */
  async function updateCall(code, call, summary) {
    /** @type {T | undefined} */
    let answer;
    const outcome = await tourCall('updates', code, async (api) => (answer = await call(api)), summary);
    if ('error' in outcome) throw outcome.error;
    return /** @type {T} */ (answer);
  }

  // Runs one step with its button disabled; a failure shows the native side's message.
  /**
   * @param {HTMLButtonElement} button
   * @param {() => Promise<unknown>} work
   */
  async function step(button, work) {
    button.disabled = true;
    try {
      await work();
    } catch (error) {
      status(`Failed: ${error}`);
    } finally {
      button.disabled = false;
    }
  }

  async function check() {
    status('Checking…');
    if (update) await update.close();
    update = null;
    const offer = await updateCall('updater.check()', (api) => api.updater.check(), (found) =>
      found && { currentVersion: found.currentVersion, version: found.version, date: found.date });
    update = offer;
    element('download-update').hidden = !offer;
    element('install-update').hidden = true;
    if (!offer) {
      element('update-offer').hidden = true;
      status('Up to date.');
      return null;
    }
    showOffer(offer);
    status(`Version ${offer.version} is available.`);
    return offer.version;
  }

  async function download() {
    if (!update) return;
    const offer = update;
    status('Downloading…');
    let verified = false;
    await updateCall('update.download(onProgress)', () =>
      offer.download(progressHandler(() => verified || status('Downloaded; checking the signature…'))));
    verified = true;
    status(`Version ${offer.version} is downloaded and its signature verified.`);
    element('download-update').hidden = true;
    element('install-update').hidden = false;
  }

  async function installAndRelaunch() {
    if (!update) return;
    const offer = update;
    status('Installing…');
    await updateCall('update.install()', () => offer.install());
    status('Installed; relaunching…');
    await updateCall('process.relaunch()', (api) => api.process.relaunch());
  }

  async function showRunningVersion() {
    try {
      const version = await api.app.getVersion();
      element('running-version').textContent = version;
    } catch (error) {
      element('running-version').textContent = `unknown: ${error}`;
    }
  }

  if (!api) {
    status('Not inside the desktop client.');
    element('check-update').disabled = true;
    return;
  }
  showRunningVersion();
  /**
   * @param {string} id
   * @param {() => Promise<unknown>} work
   */
  const bind = (id, work) =>
    element(id).addEventListener('click', (/** @type {MouseEvent} */ event) =>
      step(/** @type {HTMLButtonElement} */ (event.currentTarget), work));
  bind('check-update', check);
  bind('download-update', download);
  bind('install-update', installAndRelaunch);
  // Checking is as far as the self-check goes: installing replaces the running program.
  tourStep('update-check', async () => {
    try {
      return { ok: await check() };
    } catch (error) {
      return { error: String(error) };
    }
  }, false);
})();
