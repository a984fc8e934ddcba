// Loads the page scripts into a vm context whose global object plays the page's window, with
// fakes for fetch (the "ipc" scheme), window.ipc (the message handler), crypto, the console and
// the document. Scripts are assembled the way the native side injects them.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { FakeDocument } from './dom.mjs';

export const sourceDir =
  process.env.ZORA_SOURCE_DIR ?? path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// 20 characters of the Z85 alphabet, as the native side draws them.
export const kInvokeKey = 'k9.Qz-3:+=^!/*?&<>()';
export const kPageUrl = 'https://app.zoraradod.example/home';

export const defaultTemplates = {
  __ZORA_TEMPLATE_INVOKE_KEY__: kInvokeKey,
  __ZORA_TEMPLATE_WINDOW_LABEL__: 'main',
  __ZORA_TEMPLATE_WEBVIEW_LABEL__: 'main',
  __ZORA_TEMPLATE_PATH_SEP__: '/',
  __ZORA_TEMPLATE_PATH_DELIMITER__: ':',
  __ZORA_TEMPLATE_IS_MACOS__: true,
};

// Injection order: bootstrap, invoke script, metadata, the combined script, the services' page
// scripts, then the services' global API scripts.
export const kCombinedScripts = ['page/pattern.js', 'page/bridge_transport.js', 'page/bridge_core.js', 'page/event_system.js'];
export const kServiceScripts = [
  'services/shell/shell_link.js',
  'services/core/path_constants.js',
  'services/core/window_drag_region.js',
  'services/core/webview_print.js',
];
export const kGlobalApiScripts = [
  'services/log/log_api.js',
  'services/process/process_api.js',
  'services/shell/shell_api.js',
  'services/updater/updater_api.js',
];

// The global page API object, bundled from page/api. Under ctest it is the build's own bundle
// (ZORA_PAGE_API_BUNDLE); run alone, a test bundles the modules with the options of
// page/CMakeLists.txt.
let apiBundle;
export function readApiBundle() {
  if (apiBundle === undefined) {
    const built = process.env.ZORA_PAGE_API_BUNDLE;
    apiBundle = built
      ? fs.readFileSync(built, 'utf8')
      : execFileSync('esbuild', ['index.js', '--bundle', '--format=iife', '--target=es2022', '--log-level=warning'], {
          cwd: path.join(sourceDir, 'page/api'),
          encoding: 'utf8',
        });
  }
  return apiBundle;
}

// Each template token is replaced by the JSON literal of its value, as the native side does.
export function readScript(relativePath, templates = defaultTemplates) {
  let text = fs.readFileSync(path.join(sourceDir, relativePath), 'utf8');
  for (const [token, value] of Object.entries(templates)) text = text.split(token).join(JSON.stringify(value));
  const left = /__ZORA_TEMPLATE_\w+__/.exec(text);
  if (left) throw new Error(`${relativePath}: no value for the template token ${left[0]}`);
  return text;
}

export function wrapAsFunction(script) {
  return '(function () { ' + script + ' })();';
}

// Answers for the fake fetch: a real Response with the native side's headers.
export function nativeResponse({ status = 'ok', contentType = 'application/json', body = '' } = {}) {
  const headers = new Headers();
  if (status !== null) headers.set('Native-Response', status);
  if (contentType !== null) headers.set('Content-Type', contentType);
  return new Response(body, { status: 200, headers });
}

// The members of a fetch RequestInit dictionary, in the order WebIDL reads them.
const kRequestInitMembers = [
  'body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method', 'mode',
  'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window',
];

// Reads a fetch init as the browser does: every dictionary member with [[Get]], so getters on the
// object's prototype chain run with the object itself as `this`, and the headers as a sequence
// when they are iterable, else as a record of their own members.
function readRequestInit(init) {
  const seen = {};
  if (init === undefined || init === null) return seen;
  for (const name of kRequestInitMembers) {
    const value = init[name];
    if (value !== undefined) seen[name] = value;
  }
  if (seen.headers !== null && typeof seen.headers === 'object') void seen.headers[Symbol.iterator];
  return seen;
}

// `messageHandler: false` makes a page whose web view has no "ipc" message handler.
export function createPage({ templates = defaultTemplates, readyState = 'complete', randomValues = [], messageHandler = true } = {}) {
  const document = new FakeDocument({ url: kPageUrl, readyState });
  const requests = [];
  const posted = [];
  const consoleCalls = [];
  let nextRandom = 1000;
  const record = (level) => (...args) => consoleCalls.push({ level, args });

  const context = vm.createContext({
    document,
    // A class of the page's own, so that what a page does to its prototype stays in that page.
    Headers: class extends Headers {},
    URL,
    setTimeout,
    clearTimeout,
    setInterval,
    clearInterval,
    console: Object.fromEntries(['log', 'debug', 'info', 'warn', 'error'].map((level) => [level, record(level)])),
    crypto: {
      getRandomValues(array) {
        for (let i = 0; i < array.length; i += 1) array[i] = randomValues.length ? randomValues.shift() : nextRandom++;
        return array;
      },
    },
    // Each request waits until the test answers or fails it. Its headers are read into a Headers
    // object, as fetch does.
    fetch(url, init) {
      const seen = readRequestInit(init);
      seen.headers = new Headers(seen.headers);
      return new Promise((resolve, reject) => requests.push({ url, init: seen, resolve, reject }));
    },
    ...(messageHandler && {
      ipc: Object.freeze({
        postMessage(text) {
          posted.push(text);
        },
      }),
    }),
  });
  const window = vm.runInContext('globalThis.window = globalThis', context);

  const page = {
    window,
    document,
    requests,
    posted,
    consoleCalls,
    run(code, filename = 'page.js') {
      return vm.runInContext(code, context, { filename });
    },
    load(relativePath) {
      return page.run(readScript(relativePath, templates), relativePath);
    },
    // `globalApi` ends the combined script with the global API object, as the product does.
    loadBridge({ globalApi = false } = {}) {
      ['page/bootstrap.js', 'page/bridge_invoke.js', 'page/metadata.js'].forEach(page.load);
      const combined = kCombinedScripts.map((p) => readScript(p, templates));
      if (globalApi) combined.push(readApiBundle());
      page.run(wrapAsFunction(combined.join('\n')), 'combined.js');
    },
    loadService(relativePath) {
      page.run(wrapAsFunction(readScript(relativePath, templates)), relativePath);
    },
    loadAll() {
      page.loadBridge({ globalApi: true });
      kServiceScripts.forEach(page.loadService);
      kGlobalApiScripts.forEach(page.load);
    },
    // What the native side evaluates to answer over the message transport or to call back.
    callBack(id, value) {
      page.run(
        `window["_${id}"] ? window["_${id}"](${JSON.stringify(value)}) : console.warn("no callback ${id}")`,
      );
    },
    warnings: () => consoleCalls.filter((call) => call.level === 'warn'),
    commands: () => requests.map((request) => decodeURIComponent(request.url.slice('ipc://localhost/'.length))),
  };
  return page;
}

// Lets promise chains inside the page run (fetch answers pass through several of them).
export async function settle() {
  for (let i = 0; i < 10; i += 1) await new Promise((resolve) => setImmediate(resolve));
}

// Polls a condition for at most `timeoutMs`.
export async function waitFor(condition, what, timeoutMs = 1000) {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

// Values made in the page's realm have other prototypes; compare their JSON form.
export function plain(value) {
  return JSON.parse(JSON.stringify(value));
}
