// What the bootstrap, metadata, pattern and core scripts put on the page's window.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, defaultTemplates, kInvokeKey, plain } from './helpers/page.mjs';

describe('bootstrap', () => {
  test('isNativeApp is a read-only true', () => {
    const page = createPage();
    page.load('page/bootstrap.js');
    page.run('window.isNativeApp = false');
    assert.equal(page.window.isNativeApp, true);
    assert.equal(Object.getOwnPropertyDescriptor(page.window, 'isNativeApp').writable, false);
  });

  test('creates the internals object with empty plugins', () => {
    const page = createPage();
    page.load('page/bootstrap.js');
    assert.deepEqual(plain(page.window.__NATIVE_INTERNALS__), { plugins: {} });
  });

  test('keeps an internals object that already exists', () => {
    const page = createPage();
    page.run('window.__NATIVE_INTERNALS__ = { plugins: { kept: 1 } }');
    const before = page.window.__NATIVE_INTERNALS__;
    page.load('page/bootstrap.js');
    assert.equal(page.window.__NATIVE_INTERNALS__, before);
    assert.equal(before.plugins.kept, 1);
  });
});

describe('metadata, pattern and path constants', () => {
  test('labels and path constants come from the templates as JSON strings', () => {
    const templates = {
      ...defaultTemplates,
      __ZORA_TEMPLATE_WINDOW_LABEL__: 'win "one"',
      __ZORA_TEMPLATE_WEBVIEW_LABEL__: 'view\\two',
      __ZORA_TEMPLATE_PATH_SEP__: '\\',
      __ZORA_TEMPLATE_PATH_DELIMITER__: ';',
    };
    const page = createPage({ templates });
    page.loadAll();
    const internals = page.window.__NATIVE_INTERNALS__;
    assert.deepEqual(plain(internals.metadata), {
      currentWindow: { label: 'win "one"' },
      currentWebview: { label: 'view\\two' },
    });
    assert.deepEqual(plain(internals.plugins.path), { sep: '\\', delimiter: ';' });
  });

  test('metadata is read-only and the pattern is a frozen "brownfield"', () => {
    const page = createPage();
    page.loadAll();
    const internals = page.window.__NATIVE_INTERNALS__;
    page.run('window.__NATIVE_INTERNALS__.metadata = null; window.__NATIVE_INTERNALS__.__NATIVE_PATTERN__.pattern = "x"');
    assert.equal(internals.metadata.currentWindow.label, 'main');
    assert.equal(internals.__NATIVE_PATTERN__.pattern, 'brownfield');
    assert.ok(Object.isFrozen(internals.__NATIVE_PATTERN__));
  });
});

describe('internals members', () => {
  test('the bridge members are defined and not writable; ipc is frozen', () => {
    const page = createPage();
    page.loadAll();
    const internals = page.window.__NATIVE_INTERNALS__;
    for (const name of ['transformCallback', 'invoke', 'ipc', 'postMessage', 'convertFileSrc', 'Channel']) {
      const descriptor = Object.getOwnPropertyDescriptor(internals, name);
      assert.equal(typeof descriptor?.value, 'function', name);
      assert.equal(descriptor.writable, false, name);
    }
    assert.ok(Object.isFrozen(internals.ipc));
  });

  test('the invoke key is in no function text and in no member the page can reach', () => {
    const page = createPage();
    page.loadAll();
    const internals = page.window.__NATIVE_INTERNALS__;
    const names = Object.getOwnPropertyNames(internals);
    assert.ok(!names.includes('takeInvokeKey'), 'the one-time key hand-over is gone');
    for (const name of names) {
      const value = internals[name];
      if (typeof value === 'function') assert.ok(!value.toString().includes(kInvokeKey), name);
      else assert.ok(!JSON.stringify(value ?? null).includes(kInvokeKey), name);
    }
  });

  test('convertFileSrc', () => {
    const page = createPage();
    page.loadAll();
    const { convertFileSrc } = page.window.__NATIVE_INTERNALS__;
    const cases = [
      [['/Users/a b/pic#1.png'], 'asset://localhost/%2FUsers%2Fa%20b%2Fpic%231.png'],
      [['/tmp/x', 'stream'], 'stream://localhost/%2Ftmp%2Fx'],
      [['ü?&'], 'asset://localhost/%C3%BC%3F%26'],
    ];
    for (const [args, expected] of cases) assert.equal(convertFileSrc(...args), expected);
  });
});
