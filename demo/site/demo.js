// @ts-check
// The tour's shared parts. Each section runs its page API calls through `tourCall`, which shows
// the call and its answer (or the native side's refusal, word for word) in the section's
// transcript, and registers its self-checks with `tourStep`. Once loaded, the page runs the
// checks that are harmless to run unasked, so every card starts with an answer. When the demo
// server serves a file named "selftest" beside the page (the end-to-end test puts one there), it
// runs every check instead, in order, and reports each outcome to the server's "/report".

/** @typedef {{ ok: unknown } | { error: string }} TourOutcome */

/**
 * @param {string} id
 * @param {string} text
 */
function show(id, text) {
  const element = document.getElementById(id);
  if (element) element.textContent = text;
}

/** @param {unknown} value */
function describe(value) {
  return value === undefined ? 'done' : JSON.stringify(value);
}

/**
 * Runs one page API call and appends "call → answer" to the transcript of the section `id`
 * (newest first). Outside the desktop client it says so instead of calling.
 * @param {string} id
 * @param {string} code the call as the section's script writes it
 * @param {(api: Native.Api) => Promise<unknown>} call
 * @param {(answer: any) => unknown} summary what of the answer to show and report
 * @returns {Promise<TourOutcome>}
 */
async function tourCall(id, code, call, summary = (answer) => answer) {
  const line = document.createElement('li');
  const called = document.createElement('code');
  const answer = document.createElement('samp');
  called.textContent = code;
  answer.textContent = '…';
  line.append(called, answer);
  document.querySelector(`#${id} .transcript`)?.prepend(line);
  /** @type {TourOutcome} */
  let outcome;
  if (!window.__NATIVE__) {
    outcome = { error: 'not inside the desktop client' };
  } else {
    try {
      const shown = summary(await call(window.__NATIVE__));
      answer.textContent = describe(shown);
      // A call without an answer reports null, which JSON keeps.
      outcome = { ok: shown ?? null };
    } catch (error) {
      outcome = { error: String(error) };
    }
  }
  if ('error' in outcome) {
    answer.textContent = `refused: ${outcome.error}`;
    answer.className = 'refused';
  }
  return outcome;
}

/** @type {{ name: string, check: () => Promise<TourOutcome>, atStart: boolean }[]} */
const tourSteps = [];

/**
 * Registers a section's self-check: one call whose outcome shows the section answers.
 * `atStart`: the page runs it once loaded, as it leaves nothing outside the page behind.
 * @param {string} name
 * @param {() => Promise<TourOutcome>} check
 * @param {boolean} atStart
 */
function tourStep(name, check, atStart) {
  tourSteps.push({ name, check, atStart });
}

/**
 * Sends one report to the demo server.
 * @param {string} name
 * @param {unknown} value
 */
function tourReport(name, value) {
  return fetch(`/report?${name}=${encodeURIComponent(JSON.stringify(value))}`).catch(() => {});
}

/**
 * Runs `handler` when the element `id` is clicked.
 * @param {string} id
 * @param {() => unknown} handler
 */
function onClick(id, handler) {
  document.getElementById(id)?.addEventListener('click', () => handler());
}

window.addEventListener('load', async () => {
  await tourReport('loaded', location.href);
  const selftest = await fetch('selftest').then((answer) => answer.ok, () => false);
  for (const { name, check, atStart } of tourSteps) {
    if (selftest) await tourReport(`step-${name}`, await check());
    else if (atStart) await check();
  }
  if (selftest) await tourReport('selftest-done', true);
});
