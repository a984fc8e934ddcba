// A page with only the global API object and its `mocks`: the internals object is the fake that
// mockIPC makes, and every command lands in `calls` and is answered by `answer`.
import { createPage, plain, readApiBundle } from './page.mjs';

export function mockedApiPage() {
  const page = createPage();
  page.run(readApiBundle(), 'native_api.js');
  const api = page.window.__NATIVE__;
  const env = {
    page,
    api,
    calls: [],
    // The answer to a command; a thrown value is the command's rejection.
    answer: () => null,
    // The commands sent so far with their arguments in the form the bridge would send them.
    sent: () => env.calls.map(([cmd, args]) => [cmd, plain(args ?? {})]),
  };
  api.mocks.mockIPC((cmd, args) => {
    env.calls.push([cmd, args]);
    return env.answer(cmd, args);
  });
  api.mocks.mockWindows('main');
  page.run("window.__NATIVE_INTERNALS__.plugins = { path: { sep: '/', delimiter: ':' } }");
  return env;
}

// Calls a window property callback the way the native side does, by its id.
export function callBack(page, id, value) {
  return page.window[`_${id}`](value);
}
