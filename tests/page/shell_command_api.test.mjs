// `Command`, `Child` and `EventEmitter` of the page API's `shell` namespace: what they send, and
// how a spawned program's channel messages become events.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, nativeResponse, plain, settle } from './helpers/page.mjs';

function shellPage() {
  const page = createPage();
  page.loadBridge();
  page.run('window.__NATIVE__ = {}');
  page.load('services/shell/shell_api.js');
  const sent = () => page.requests.map((request, i) => [page.commands()[i], JSON.parse(request.init.body)]);
  let answered = 0;
  const answer = async (value, status = 'ok') => {
    page.requests[answered++].resolve(nativeResponse({ status, body: JSON.stringify(value) }));
    await settle();
  };
  return { page, shell: page.window.__NATIVE__.shell, sent, answer };
}

const channelId = (args) => Number(/^__CHANNEL__:(\d+)$/.exec(args.onEvent)[1]);

describe('Command', () => {
  test('execute sends the program, its arguments and options, and resolves to the result', async () => {
    const { shell, sent, answer } = shellPage();
    const cases = [
      [shell.Command.create('ls'), { program: 'ls', args: [], options: {} }],
      [shell.Command.create('ls', '-l'), { program: 'ls', args: ['-l'], options: {} }],
      [shell.Command.create('ls', ['-l', 'x'], { cwd: '/tmp' }), { program: 'ls', args: ['-l', 'x'], options: { cwd: '/tmp' } }],
      [shell.Command.sidecar('tool', [], { encoding: 'raw' }), { program: 'tool', args: [], options: { encoding: 'raw', sidecar: true } }],
      [new shell.Command('env', [], { env: null }), { program: 'env', args: [], options: { env: null } }],
    ];
    for (const [command, expected] of cases) {
      const running = command.execute();
      await settle();
      assert.deepEqual(sent().at(-1), ['plugin:shell|execute', expected]);
      assert.ok(Object.isFrozen(command.args));
      const result = { code: 0, signal: null, stdout: 'out', stderr: '' };
      await answer(result);
      assert.deepEqual(plain(await running), result);
    }
  });

  test('execute passes the refusal on', async () => {
    const { shell, answer } = shellPage();
    const refused = assert.rejects(shell.Command.create('ls').execute(), (reason) => reason === 'program not allowed on the configured shell scope: ls');
    await settle();
    await answer('program not allowed on the configured shell scope: ls', 'error');
    await refused;
  });

  test('spawn re-emits the channel messages and resolves to a Child', async () => {
    const { page, shell, sent, answer } = shellPage();
    const command = shell.Command.create('sh', ['-c', 'x']);
    const seen = [];
    command.stdout.on('data', (line) => seen.push(['stdout', plain(line)]));
    command.stderr.on('data', (line) => seen.push(['stderr', plain(line)]));
    command.on('error', (text) => seen.push(['error', text]));
    command.on('close', (status) => seen.push(['close', plain(status)]));
    const spawning = command.spawn();
    await settle();
    const [name, args] = sent().at(-1);
    assert.equal(name, 'plugin:shell|spawn');
    assert.deepEqual({ ...args, onEvent: 'channel' }, { program: 'sh', args: ['-c', 'x'], options: {}, onEvent: 'channel' });
    await answer(4242);
    const child = await spawning;
    assert.equal(child.pid, 4242);
    assert.ok(child instanceof shell.Child);

    const id = channelId(args);
    page.callBack(id, { message: { event: 'Stdout', payload: 'a\n' }, id: 0 });
    page.callBack(id, { message: { event: 'Stderr', payload: [1, 2] }, id: 2 });
    page.callBack(id, { message: { event: 'Error', payload: 'invalid utf-8 sequence of 1 bytes from index 0' }, id: 1 });
    page.callBack(id, { message: { event: 'Terminated', payload: { code: null, signal: 9 } }, id: 3 });
    assert.deepEqual(seen, [
      ['stdout', 'a\n'],
      ['error', 'invalid utf-8 sequence of 1 bytes from index 0'],
      ['stderr', [1, 2]],
      ['close', { code: null, signal: 9 }],
    ]);
  });
});

describe('Child', () => {
  test('write and kill name the process', async () => {
    const { shell, sent, answer } = shellPage();
    const child = new shell.Child(77);
    const writing = child.write('text');
    const writingBytes = child.write([1, 2]);
    const killing = child.kill();
    await settle();
    assert.deepEqual(sent(), [
      ['plugin:shell|stdin_write', { pid: 77, buffer: 'text' }],
      ['plugin:shell|stdin_write', { pid: 77, buffer: [1, 2] }],
      ['plugin:shell|kill', { cmd: 'killChild', pid: 77 }],
    ]);
    await answer(null);
    await answer(null);
    await answer(null);
    assert.equal(await writing, undefined);
    assert.equal(await writingBytes, undefined);
    assert.equal(await killing, undefined);
  });
});

describe('EventEmitter', () => {
  test('listeners in order, prepended ones first, once ones only once', () => {
    const { shell } = shellPage();
    const emitter = new shell.EventEmitter();
    const calls = [];
    emitter.on('x', (v) => calls.push(['on', v]));
    emitter.addListener('x', (v) => calls.push(['add', v]));
    emitter.once('x', (v) => calls.push(['once', v]));
    emitter.prependListener('x', (v) => calls.push(['prepend', v]));
    emitter.prependOnceListener('x', (v) => calls.push(['prependOnce', v]));
    assert.equal(emitter.listenerCount('x'), 5);
    assert.equal(emitter.emit('x', 1), true);
    assert.equal(emitter.emit('x', 2), true);
    assert.deepEqual(calls, [
      ['prependOnce', 1], ['prepend', 1], ['on', 1], ['add', 1], ['once', 1],
      ['prepend', 2], ['on', 2], ['add', 2],
    ]);
    assert.equal(emitter.listenerCount('x'), 3);
    assert.equal(emitter.emit('y'), false);
    assert.equal(emitter.listenerCount('y'), 0);
  });

  test('a once listener removes itself before it runs', () => {
    const { shell } = shellPage();
    const emitter = new shell.EventEmitter();
    let runs = 0;
    emitter.once('x', () => {
      runs += 1;
      emitter.emit('x');
    });
    emitter.emit('x');
    assert.equal(runs, 1);
  });

  test('removeListener, off and removeAllListeners', () => {
    const { shell } = shellPage();
    const emitter = new shell.EventEmitter();
    const a = () => {};
    const b = () => {};
    emitter.on('x', a).on('x', b).on('y', a).on('z', a);
    assert.equal(emitter.removeListener('x', a), emitter);
    assert.equal(emitter.listenerCount('x'), 1);
    emitter.off('x', b);
    assert.equal(emitter.emit('x'), false);
    emitter.removeAllListeners('y');
    assert.equal(emitter.listenerCount('y'), 0);
    assert.equal(emitter.listenerCount('z'), 1);
    emitter.on('y', a);
    emitter.removeAllListeners();
    assert.equal(emitter.listenerCount('y') + emitter.listenerCount('z'), 0);
  });
});
