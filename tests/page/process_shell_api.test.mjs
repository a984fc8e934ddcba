// The `process` and `shell` namespaces of the page API: what each member sends, and how they are
// installed.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './helpers/page.mjs';

const kScripts = { process: 'services/process/process_api.js', shell: 'services/shell/shell_api.js' };

function apiPage(name) {
  const page = createPage();
  page.loadBridge();
  page.run('window.__NATIVE__ = {}');
  page.load(kScripts[name]);
  const sent = () => page.requests.map((request, i) => [page.commands()[i], JSON.parse(request.init.body)]);
  return { page, api: page.window.__NATIVE__[name], sent };
}

describe('installation', () => {
  for (const [name, script] of Object.entries(kScripts)) {
    test(`${name} does nothing without the global API object`, () => {
      const page = createPage();
      page.loadBridge();
      page.load(script);
      assert.equal(page.window.__NATIVE__, undefined);
    });

    test(`${name} is a read-only member with frozen functions`, () => {
      const { page, api } = apiPage(name);
      page.run(`window.__NATIVE__.${name} = null; delete window.__NATIVE__.${name};`);
      assert.equal(page.window.__NATIVE__[name], api);
      assert.ok(Object.isFrozen(api));
      assert.ok(Object.keys(page.window.__NATIVE__).includes(name));
    });
  }
});

describe('calls', () => {
  const cases = [
    ['process', (api) => api.exit(), ['plugin:process|exit', { code: 0 }]],
    ['process', (api) => api.exit(3), ['plugin:process|exit', { code: 3 }]],
    ['process', (api) => api.relaunch(), ['plugin:process|restart', {}]],
    ['shell', (api) => api.open('https://ab'), ['plugin:shell|open', { path: 'https://ab' }]],
    ['shell', (api) => api.open('mailto:ab', 'Safari'), ['plugin:shell|open', { path: 'mailto:ab', with: 'Safari' }]],
  ];
  for (const [name, call, expected] of cases) {
    test(`${name}: ${call.toString().replace('(api) => api.', '')} sends ${JSON.stringify(expected)}`, () => {
      const { api, sent } = apiPage(name);
      assert.equal(typeof call(api).then, 'function');
      assert.deepEqual(sent(), [expected]);
    });
  }
});
