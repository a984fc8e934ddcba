// The `log` namespace of the page API: records with their call site, and routed lines handed back
// to a page function or the console.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, nativeResponse, settle } from './helpers/page.mjs';

function logPage() {
  const page = createPage();
  page.loadBridge();
  page.run('window.__NATIVE__ = {}');
  page.load('services/log/log_api.js');
  const lastArgs = () => JSON.parse(page.requests[page.requests.length - 1].init.body);
  return { page, log: page.window.__NATIVE__.log, lastArgs };
}

// Runs `call` with the page's Error replaced by one whose stack is `stack`.
function withStack(page, stack, call) {
  const realError = page.window.Error;
  page.window.Error = function FakeError() {
    return { stack };
  };
  try {
    call();
  } finally {
    page.window.Error = realError;
  }
}

describe('installation', () => {
  test('does nothing without the global API object', () => {
    const page = createPage();
    page.loadBridge();
    page.load('services/log/log_api.js');
    assert.equal(page.window.__NATIVE__, undefined);
  });

  test('log is a read-only member with frozen functions', () => {
    const { page, log } = logPage();
    page.run('window.__NATIVE__.log = null; try { window.__NATIVE__.log.info = null } catch (e) {}');
    assert.equal(page.window.__NATIVE__.log, log);
    assert.equal(typeof log.info, 'function');
    assert.ok(Object.isFrozen(log));
  });
});

describe('records', () => {
  const levels = [
    ['trace', 1],
    ['debug', 2],
    ['info', 3],
    ['warn', 4],
    ['error', 5],
  ];
  for (const [name, level] of levels) {
    test(`${name} sends level ${level} with the message and options`, () => {
      const { page, log, lastArgs } = logPage();
      log[name]('hello', { file: 'app.js', line: 7, keyValues: { user: 'u1' } });
      assert.deepEqual(page.commands(), ['plugin:log|log']);
      const { location, ...args } = lastArgs();
      assert.deepEqual(args, { level, message: 'hello', file: 'app.js', line: 7, keyValues: { user: 'u1' } });
      assert.equal(typeof location, 'string');
    });
  }

  test('the location is the page code that called the level function', () => {
    const { page, lastArgs } = logPage();
    // V8 gives the column of the called member's name.
    const named = 'function startApp() {\n  window.__NATIVE__.log.warn("named");\n}\nstartApp();';
    page.run(named, 'https://app.example/app.js');
    const namedColumn = named.split('\n')[1].indexOf('warn') + 1;
    assert.equal(lastArgs().location, `startApp@https://app.example/app.js:2:${namedColumn}`);
    const top = 'window.__NATIVE__.log.warn("top");';
    page.run(top, 'https://app.example/top.js');
    assert.equal(lastArgs().location, `<anonymous>@https://app.example/top.js:1:${top.indexOf('warn') + 1}`);
  });

  const stacks = [
    ['no stack', undefined, undefined],
    ['an empty stack', '', undefined],
    [
      'WebKit frames',
      'writeRecord@https://app/l.js:1:1\ninfo@https://app/l.js:2:2\nstartApp@https://app/app.js:10:3\nglobal code@https://app/app.js:12:1',
      'startApp@https://app/app.js:10:3',
    ],
    [
      'WebKit frames with native and anonymous ones',
      'writeRecord@l.js:1:1\nforEach@[native code]\ninfo@l.js:2:2\n@https://app/app.js:3:3\nrun@https://app/app.js:9:1',
      'run@https://app/app.js:9:1',
    ],
    ['WebKit frames with "@" in the place', 'a@x\nb@y\nmain@https://u@h/app.js:1:1', 'main@https://u@h/app.js:1:1'],
    ['too few WebKit frames', 'writeRecord@l.js:1:1\ninfo@l.js:2:2\n', undefined],
    [
      'V8 frames',
      'Error\n    at writeRecord (l.js:1:1)\n    at Object.info (l.js:2:2)\n    at startApp (https://app/app.js:10:3)\n    at x (y:1:1)',
      'startApp@https://app/app.js:10:3',
    ],
    ['a V8 frame without a name', 'Error\n    at a (l:1:1)\n    at b (l:2:2)\n    at https://app/app.js:4:5', '<anonymous>@https://app/app.js:4:5'],
    ['too few V8 frames', 'Error\n    at a (l:1:1)\n    at b (l:2:2)', undefined],
    ['an empty V8 frame', 'Error\n    at a (l:1:1)\n    at b (l:2:2)\n   \n    at c (l:3:3)', undefined],
    ['an unreadable V8 frame', 'Error\n    at a (l:1:1)\n    at b (l:2:2)\n    at <anonymous>', undefined],
  ];
  for (const [name, stack, location] of stacks) {
    test(`location from ${name}`, () => {
      const { page, log, lastArgs } = logPage();
      withStack(page, stack, () => log.info('m'));
      const args = lastArgs();
      assert.equal(args.location, location);
      assert.equal('location' in args, location !== undefined, 'no location sends no member');
    });
  }
});

describe('routed lines', () => {
  // Attaches `fn`, answers the listen call with event id 9 and returns the handler id and unlisten.
  async function attach(page, attachment) {
    const pending = attachment();
    const listen = JSON.parse(page.requests[0].init.body);
    page.requests[0].resolve(nativeResponse({ body: '9' }));
    const unlisten = await pending;
    page.run(`window.__internal_unstable_listeners_add__("log://log", 9, {"kind": "Any"}, ${listen.handler})`);
    const emit = (message, level) =>
      page.run(
        `window.__internal_unstable_listeners_function_id__({event: 'log://log', payload: ${JSON.stringify({ message, level })}}, [9])`,
      );
    return { listen, unlisten, emit };
  }

  test('attachLogger listens to every target and unlistens by the event id', async () => {
    const { page, log } = logPage();
    const lines = [];
    const { listen, unlisten } = await attach(page, () => log.attachLogger((line) => lines.push(line)));
    assert.equal(page.commands()[0], 'plugin:event|listen');
    assert.deepEqual({ ...listen, handler: typeof listen.handler }, {
      event: 'log://log',
      target: { kind: 'Any' },
      handler: 'number',
    });
    unlisten();
    assert.equal(page.commands()[1], 'plugin:event|unlisten');
    assert.deepEqual(JSON.parse(page.requests[1].init.body), { event: 'log://log', eventId: 9 });
    await settle();
  });

  const escapes = [
    ['\u001b[31mred\u001b[0m', 'red'],
    ['[2024-03-09][07:05:01][app][\u001b[1;32mINFO\u001b[0m] ok', '[2024-03-09][07:05:01][app][INFO] ok'],
    ['\u009b2Kcleared', 'cleared'],
    ['\u001b[?25lhidden cursor\u001b[?25h', 'hidden cursor'],
    ['\u001b(Bcharset', 'charset'],
    ['plain [1;2m text', 'plain [1;2m text'],
  ];
  test('attachLogger removes terminal escape sequences and passes the level', async () => {
    const { page, log } = logPage();
    const lines = [];
    const { emit } = await attach(page, () => log.attachLogger((line) => lines.push({ ...line })));
    escapes.forEach(([message], i) => emit(message, i + 1));
    assert.deepEqual(
      lines,
      escapes.map(([, message], i) => ({ message, level: i + 1 })),
    );
  });

  test('attachConsole writes each level with its console method', async () => {
    const { page, log } = logPage();
    const { emit } = await attach(page, () => log.attachConsole());
    [1, 2, 3, 4, 5].forEach((level) => emit(`line ${level}`, level));
    assert.deepEqual(
      page.consoleCalls.map(({ level, args }) => [level, ...args]),
      [
        ['log', 'line 1'],
        ['debug', 'line 2'],
        ['info', 'line 3'],
        ['warn', 'line 4'],
        ['error', 'line 5'],
      ],
    );
  });

  test('attachConsole refuses an unknown level', async () => {
    const { page, log } = logPage();
    const { listen } = await attach(page, () => log.attachConsole());
    for (const level of [0, 6]) {
      assert.throws(
        () => page.window[`_${listen.handler}`]({ event: 'log://log', id: 9, payload: { message: 'm', level } }),
        (error) => error.message === `unknown log level ${level}`,
      );
    }
  });
});
