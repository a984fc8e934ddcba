// Served beside every test page: runs the steps the test script writes to /plan.txt
// ("<n> <step>"), each once and in order, and reports each answer as done-<step>=<answer>.
window.followPlan = async function followPlan(steps, report) {
  let last = '';
  for (;;) {
    const response = await fetch('/plan.txt', { cache: 'no-store' });
    const text = response.ok ? (await response.text()).trim() : '';
    if (text && text !== last) {
      last = text;
      const step = text.split(' ')[1];
      await report('done-' + step, await steps[step]());
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};
